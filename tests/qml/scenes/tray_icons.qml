import QtQuick
import Kivo
import "qrc:/qml/widget"
// The tray images at the sizes notification areas draw them, each at its own size and, beside
// it, enlarged without smoothing to show its pixels; on the window's background and on black
// and white panels.
Rectangle {
    anchors.fill: parent
    color: Theme.background
    Column {
        anchors.centerIn: parent
        spacing: 16
        Repeater {
            model: [{ name: "app_icon", label: "已連線" }, { name: "app_icon_disc", label: "未連線" }]
            Row {
                id: iconRow
                required property var modelData
                spacing: 20
                AppText {
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    text: iconRow.modelData.label
                    color: Theme.onSurface
                    font.pixelSize: Theme.fontBody
                }
                Repeater {
                    model: ["#202124", "#f1f3f4"]
                    Rectangle {
                        id: panel
                        required property string modelData
                        width: 300
                        height: 140
                        radius: 6
                        color: panel.modelData
                        Row {
                            anchors.centerIn: parent
                            spacing: 14
                            Repeater {
                                model: [16, 22, 32]
                                Column {
                                    id: sized
                                    required property int modelData
                                    spacing: 6
                                    Image {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        source: "qrc:/assets/images/" + iconRow.modelData.name + ".ico"
                                        sourceSize: Qt.size(sized.modelData, sized.modelData)
                                        width: sized.modelData
                                        height: sized.modelData
                                    }
                                    Image {
                                        source: "qrc:/assets/images/" + iconRow.modelData.name + ".ico"
                                        sourceSize: Qt.size(sized.modelData, sized.modelData)
                                        width: 64
                                        height: 64
                                        smooth: false
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
