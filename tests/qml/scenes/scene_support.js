.pragma library

function findByName(item, name) {
    if (item.objectName === name)
        return item
    for (let i = 0; i < item.children.length; ++i) {
        const found = findByName(item.children[i], name)
        if (found)
            return found
    }
    return null
}

// The page on top of the window's route stack.
function currentPage(window) {
    return findByName(window.contentItem, "routeStack").currentItem
}
