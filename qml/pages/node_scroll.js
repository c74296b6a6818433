.pragma library

// Where a node list starts so that the node in use (position k of n, from 1) is in view: about
// half a screen from the top, never past the end of the list, never above its start.
// visibleHeight and rowHeight in pixels.
function initialOffset(visibleHeight, k, n, rowHeight) {
    const h = visibleHeight / rowHeight / 2
    if (k <= h || n <= 2 * h)
        return 0
    let offset = (k - h) * rowHeight - 56
    const beyondEnd = h - (n - k)
    if (beyondEnd > 0)
        offset -= beyondEnd * rowHeight
    return Math.max(0, offset)
}
