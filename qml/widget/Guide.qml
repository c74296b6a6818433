import QtQuick
import QtQuick.Layouts
import Kivo

// The first-run guide: one page per item ({image, caption}); tapping a page goes to the next.
// last() is emitted when the third page becomes current.
Item {
    id: guide
    property var items: []
    readonly property alias swiper: swiper
    signal last()

    Swiper {
        id: swiper
        anchors.fill: parent
        aspectRatio: 0.8
        indicatorOffset: 5
        model: guide.items
        onPageChanged: function (index) {
            if (index === 2)
                guide.last()
        }
        // qmllint disable unqualified
        delegate: Item {
            property var pageData: ({})
            ColumnLayout {
                anchors.fill: parent
                spacing: 0
                Image {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: Theme.spacingXXLarge
                    source: pageData.image || ""
                    fillMode: Image.PreserveAspectFit
                    mipmap: true
                }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.bottomMargin: Theme.spacingSmall
                    text: pageData.caption || ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontHeadlineSmall
                    font.weight: Font.Medium
                    color: Theme.onSurface
                }
            }
            TapHandler { onTapped: swiper.controller.gotoNext() }
        }
        // qmllint enable unqualified
    }
}
