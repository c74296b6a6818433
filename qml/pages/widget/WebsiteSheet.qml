import QtQuick
import Kivo
import "../../widget"
import ".."

// The website sheet as a dialog route of the connect screen: the full width, at most 80 % of
// the window high. Opening it offers the node list to the registry.
BottomSheet {
    id: sheet
    objectName: "websiteSheet"
    required property ConnectController connect
    required property WebsiteNavigator navigator

    preferredWidth: parent ? parent.width : 0
    maximumHeight: parent ? parent.height * 0.8 : 0
    implicitHeight: sheetPage.implicitHeight
    padding: 0
    cornerRadius: 16
    color: Theme.surface
    onOpened: if (navigator) navigator.sheetOpened()

    contentItem: WebsitePage { // qmllint disable deferred-property-id
        id: sheetPage
        connect: sheet.connect
        navigator: sheet.navigator
        onCloseRequested: Router.closeDialog(sheet.uid)
    }
}
