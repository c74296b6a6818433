import QtQuick
import QtQuick.Controls
import Kivo

// The pages of the router's stack: follows every push, pop and replacement the router makes.
StackView {
    id: stack
    Component.onCompleted: Router.holdPagesUntilGone()

    Connections {
        target: Router
        function onPushed(page, properties) { stack.push(page, properties) }
        function onPopped(count) {
            stack.pop(stack.get(Math.max(0, stack.depth - 1 - count)))
        }
        function onReplacedTop(page, properties) { stack.replace(page, properties) }
        function onReplacedAll(page, properties) {
            stack.clear(StackView.Immediate)
            stack.push(page, properties, StackView.Immediate)
        }
    }
}
