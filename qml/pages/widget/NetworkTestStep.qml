import QtQuick
import QtQuick.Layouts
import Kivo
import "../../widget"

// One step of the network test, 32 high: its title with its measure under it once graded, and
// at the right its grade (poor, fair, good) or, while measured, the moving dots.
Item {
    id: row
    property string title
    property int grade: 0
    property string detail
    property bool measuring: false

    implicitHeight: 32

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: gradeBox.left
        anchors.rightMargin: Theme.spacingMedium
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        AppLabel {
            text: row.title
            font.pixelSize: Theme.fontBody
            color: Theme.onSurface
        }
        AppLabel {
            objectName: "stepDetail"
            Layout.fillWidth: true
            visible: row.grade > 0 && row.detail.length > 0
            text: row.detail
            elide: Text.ElideRight
            font.pixelSize: Theme.fontLabelSmall
            color: Theme.onSurfaceVariant
        }
    }
    Item {
        id: gradeBox
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 24
        WaveDots {
            anchors.centerIn: parent
            visible: row.measuring && row.grade === 0
            dotSize: 6
        }
        Icon {
            objectName: "gradeIcon"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.grade > 0
            name: row.grade === 1 ? "cancel" : row.grade === 2 ? "warning" : "check_circle"
            color: row.grade === 1 ? Theme.error : row.grade === 2 ? Theme.warning : Theme.primary
        }
    }
}
