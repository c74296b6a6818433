.pragma library
// What the two form pages share: collecting their inputs, validating, saving and running the
// primary action with its outcome (see FormAction in C++).

function inputsOf(container) {
    var list = []
    for (var i = 0; i < container.children.length; ++i) {
        var child = container.children[i]
        if (child && child.isTextInput === true)
            list.push(child)
    }
    return list
}

function allValid(list) {
    for (var i = 0; i < list.length; ++i) {
        if (!list[i].valid)
            return false
    }
    return true
}

// Shows every failing field's message; true when all pass.
function validate(list) {
    var ok = true
    for (var i = 0; i < list.length; ++i) {
        if (!list[i].validate())
            ok = false
    }
    return ok
}

function save(list) {
    for (var i = 0; i < list.length; ++i)
        list[i].save()
}

// Chains the keyboard: "next" moves on, "done" on the last field runs finish.
function chain(list, finish) {
    for (var i = 0; i < list.length; ++i) {
        list[i].lastOfGroup = i === list.length - 1
        if (i < list.length - 1) {
            var following = list[i + 1]
            list[i].next.connect(following.takeFocus)
        } else {
            list[i].done.connect(finish)
        }
    }
}

// Gives the focus to the first field unless one asks for it itself.
function focusFirst(list) {
    for (var i = 0; i < list.length; ++i) {
        if (list[i].autoFocus)
            return
    }
    if (list.length > 0)
        list[0].takeFocus()
}

// Runs action (returns a task resolving to the outcome map); shows the outcome while the
// page lives (state.alive) and calls finished() then.
function run(action, messenger, state, finished) {
    action().then(function (outcome) {
        if (!state.alive)
            return
        if (outcome && outcome.notice)
            messenger.show(outcome.notice)
        else if (outcome && outcome.network)
            messenger.showWithUrl()
        finished(outcome || {})
    })
}
