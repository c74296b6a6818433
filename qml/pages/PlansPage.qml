import QtQuick
import QtQuick.Layouts
import Kivo
import "../widget"
import "widget"

// The plans on sale in tabs by type, each priced with the best coupon already taken off; the
// purchase sheet; and the comparison of the plan types.
AppLoaderPage {
    id: page
    objectName: "plansPage"
    title: "套餐"
    required property PlansController controller
    readonly property bool reloading: controller !== null && controller.reloading
    readonly property var plans: controller ? controller.plans : []
    readonly property var tabs: controller ? controller.planTypes : []

    refreshable: !reloading
    load: function (force) { return page.controller ? page.controller.load(force) : null }

    property var comparePage: null
    function showCompare() {
        page.controller.markCompared()
        comparePage = compareComponent.createObject(page, {"controller": page.controller})
        comparePage.open()
    }
    Component {
        id: compareComponent
        ComparePage {}
    }

    IconButton {
        objectName: "compareButton"
        iconName: "help"
        iconSize: 22
        visible: !page.reloading && page.plans.length > 0 && page.controller.comparisonRows.length > 0
        onClicked: page.showCompare()
    }

    // The purchase sheet of one plan, a dialog route of this page: its result is the coupon to
    // buy with (0: none); dismissed, nothing is bought.
    property int sheetUid: 0
    property var sheetPlan: null
    function openSheet(plan) {
        page.controller.preBuy(plan.id)
        sheetPlan = plan
        sheetUid = Router.pushDialog("purchaseSheet", Qt.resolvedUrl("widget/PurchaseSheet.qml"),
                                     {"controller": page.controller, "plan": plan})
    }
    Connections {
        target: Router
        function onDialogClosed(uid, result) {
            if (uid !== page.sheetUid)
                return
            page.sheetUid = 0
            if (result !== undefined)
                page.controller.buy(page.sheetPlan, result)
        }
    }

    Connections {
        target: page.controller
        // A reload started by the controller (after a refused purchase) becomes the page's load.
        function onFutureChanged() { page.current = page.controller.future }
        function onCompareRequested() { Qt.callLater(page.showCompare) } // qmllint disable type
    }

    // qmllint disable unqualified
    delegate: Component {
        WidthLimit {
            implicitHeight: column.implicitHeight
            ColumnLayout {
                id: column
                width: parent.width
                spacing: Theme.spacingMedium

                SegmentedSelector {
                    objectName: "planTabs"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.spacingXSmall
                    visible: page.tabs.length >= 2
                    options: page.tabs
                    current: page.controller.planType
                    onPicked: function (code) { page.controller.planType = code }
                }
                Repeater {
                    model: page.plans
                    PlanCard {
                        required property var modelData
                        objectName: "planCard_" + modelData.id
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacingLarge
                        Layout.rightMargin: Theme.spacingLarge
                        visible: String(modelData.type) === page.controller.planType
                        plan: modelData
                        ranked: page.controller.rankedCoupons[String(modelData.id)]
                        controller: page.controller
                        onBuyRequested: page.openSheet(modelData)
                    }
                }
                // Nothing on sale, or only types that have no tab.
                EmptyView {
                    Layout.fillWidth: true
                    Layout.topMargin: 48
                    visible: page.tabs.length === 0
                    noun: "套餐"
                }
                Item { Layout.preferredHeight: 12 }
            }
        }
    }
    // qmllint enable unqualified

    // The reload after a refused purchase: only the title and a large busy animation.
    Rectangle {
        objectName: "reloadingView"
        anchors.fill: parent
        visible: page.reloading
        color: Theme.background
        WaveDots {
            anchors.centerIn: parent
            dotSize: 20
        }
        MouseArea { anchors.fill: parent }
    }
}
