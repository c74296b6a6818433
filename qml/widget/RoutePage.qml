import QtQuick
import QtQuick.Controls
import Kivo

// Base of every screen: the router hands each page its route name, instance, parameters and
// arguments. A page that must ask before it leaves sets guardsBack: every back request then only
// emits backRequested, and the page leaves by itself (Router.leave) once it agrees.
Page {
    id: page
    property string routeName
    property int routeUid: 0
    property var params: ({})
    property var args: ({})
    property bool guardsBack: false
    // The route asked for a forced first load (a link that must show fresh data).
    readonly property bool forceload: args !== undefined && args !== null && args.forceload === true
    signal backRequested()
    background: null

    function updateGuard() {
        if (routeUid > 0)
            Router.guardBack(routeUid, guardsBack)
    }
    onGuardsBackChanged: updateGuard()
    onRouteUidChanged: updateGuard()
    Component.onCompleted: updateGuard()
    // Its controllers were kept for the leaving animation; now they may go.
    // At exit the router may already be gone, or be in its own destruction (no methods left).
    Component.onDestruction: if (routeUid > 0 && Router && typeof Router.pageGone === "function") Router.pageGone(routeUid)

    Connections {
        target: Router
        enabled: page.guardsBack
        function onBackRequested(uid) {
            if (uid === page.routeUid)
                page.backRequested()
        }
    }
}
