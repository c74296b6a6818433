import QtQuick
import QtQuick.Controls
import QtTest
import Kivo
import "qrc:/qml/pages"

// The network test screen over a stand-in controller: what each state shows, which step moves,
// that measures show only under graded steps, and that the buttons reach the controller.
Item {
    id: root
    width: 480
    height: 760

    QtObject {
        id: stub
        property int state: 0
        property string statusText: "檢測未開始"
        property string nodeLine: "當前線路：<b>香港</b> 01"
        property string buttonLabel: "開始檢測"
        property var results: [0, 0, 0, 0, 0]
        property var details: ["", "", "", "", ""]
        property int activeStep: -1
        property int presses: 0
        property int helps: 0
        property int leaves: 0
        property var leaveDone: null // the continuation of the pending cancellation
        function pressButton() { presses++ }
        function prepareToLeave() {
            leaves++
            return { then: function (done) { stub.leaveDone = done } }
        }
        function openHelp() { helps++ }
    }

    Component {
        id: testPage
        NetworkTestPage { anchors.fill: parent; controller: stub }
    }

    TestCase {
        name: "NetworkTestPage"
        when: windowShown

        function init() {
            stub.state = 0
            stub.buttonLabel = "開始檢測"
            stub.results = [0, 0, 0, 0, 0]
            stub.details = ["", "", "", "", ""]
            stub.activeStep = -1
            stub.presses = 0
            stub.helps = 0
            stub.leaves = 0
            stub.leaveDone = null
        }

        function open() {
            const page = createTemporaryObject(testPage, root)
            waitForRendering(page)
            return page
        }
        function test_nodeLineIsPlainText() {
            const page = open()
            const line = findChild(page, "nodeLine")
            compare(line.text, "當前線路：<b>香港</b> 01")
            compare(line.textFormat, Text.PlainText)
            compare(line.elide, Text.ElideMiddle)
        }

        function test_mainButton_data() {
            return [
                {tag: "idle", state: 0, label: "開始檢測", enabled: true},
                {tag: "running", state: 1, label: "取消檢測", enabled: true},
                {tag: "cancelling", state: -1, label: "", enabled: false},
                {tag: "failed", state: -3, label: "重新檢測", enabled: true},
            ]
        }
        function test_mainButton(data) {
            stub.state = data.state
            stub.buttonLabel = data.label
            const page = open()
            const button = findChild(page, "mainButton")
            compare(button.text, data.label)
            compare(button.enabled, data.enabled)
            mouseClick(button)
            compare(stub.presses, data.enabled ? 1 : 0)
        }

        function test_stepsShowGradesMeasuresAndTheStepInProgress() {
            stub.state = 1
            stub.results = [3, 2, 0, 0, 0]
            stub.details = ["35.00ms, 0.00%", "8012ms, 1520.33KB/s", "", "", ""]
            stub.activeStep = 2
            const page = open()
            for (let i = 0; i < 5; ++i) {
                const step = findChild(page, "step" + i)
                compare(step.grade, stub.results[i])
                compare(step.measuring, i === 2, "step " + i)
                compare(findChild(step, "stepDetail").visible, i < 2, "step " + i)
                compare(findChild(step, "gradeIcon").visible, i < 2, "step " + i)
            }
            compare(findChild(findChild(page, "step1"), "gradeIcon").name, "warning")
            stub.state = -1 // cancelling: nothing moves any more
            compare(findChild(page, "step2").measuring, false)
        }

        function test_helpButton() {
            const page = open()
            mouseClick(findChild(page, "helpButton"))
            compare(stub.helps, 1)
        }

        // Back during a run waits for its cancellation, then leaves; in any other state it leaves
        // at once.
        function test_backWaitsForTheCancellation_data() {
            return [ { tag: "running", state: 1, waits: true }, { tag: "idle", state: 0, waits: false },
                     { tag: "finished", state: 2, waits: false } ]
        }
        function test_backWaitsForTheCancellation(data) {
            Router.push("/test/below")
            const depth = Router.depth
            Router.push("/test/network")
            stub.state = data.state
            const page = createTemporaryObject(testPage, root, {"routeUid": Router.topUid})
            Router.back()
            compare(stub.leaves, data.waits ? 1 : 0)
            compare(Router.depth, data.waits ? depth + 1 : depth)
            if (data.waits) {
                stub.state = -1 // winding down
                stub.leaveDone()
                compare(Router.depth, depth)
            }
            verify(page)
        }
    }
}
