import QtQuick
// The start-up screen as it opens: nothing added.
Item { anchors.fill: parent }
