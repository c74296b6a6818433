.pragma library

// Where a node list starts so that the node in use (position k of n, from 1) is in view: about
// half a screen from the top, never past the end of the list, never above its start. It starts
// on a whole row, so that the first tile is not cut off under the tabs.
// visibleHeight and rowHeight in pixels.
function initialOffset(visibleHeight, k, n, rowHeight) {
    const h = visibleHeight / rowHeight / 2
    if (k <= h || n <= 2 * h)
        return 0
    const end = n * rowHeight - visibleHeight
    return Math.max(0, Math.min(Math.floor(k - h) * rowHeight, end))
}
