import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kivo
import "qrc:/qml/widget"
// The small controls side by side.
Rectangle {
    anchors.fill: parent
    color: Theme.background
    ColumnLayout {
        anchors.centerIn: parent
        width: 420
        spacing: 16
        RowLayout {
            spacing: 24
            Layout.alignment: Qt.AlignHCenter
            ConnectButtonFace { connected: false; busy: true }
            ConnectButtonFace { connected: true }
        }
        RowLayout {
            spacing: 24
            Layout.alignment: Qt.AlignHCenter
            ThreeArchedCircle { size: 64; strokeWidth: 5 }
            AppLogo { size: 56 }
            Badge { text: "PRO" }
            VerticalDottedLine { height: 56 }
            EmptyView { noun: "設備"; Layout.preferredWidth: 140 }
        }
        AppButton { text: "立即體驗"; clickAction: function () {} }
        AppButton { text: "帳號登錄"; outlined: true; clickAction: function () {} }
        AppButton { text: "沒有動作"; }
        RadioTile { label: "智能代理"; value: 1; groupValue: 1; Layout.fillWidth: true }
        RadioTile { label: "全局代理"; value: 0; groupValue: 1; Layout.fillWidth: true }
        ScrollText { Layout.fillWidth: true; text: "香港 01 高速 Netflix 專線 IPLC 節點 — 非常長的名稱會自動捲動"; font.pixelSize: 15 }
        CopyableText { text: "邀請碼：KV8H2Q（點擊複製）"; font.pixelSize: 15 }
    }
}
