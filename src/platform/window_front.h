#pragma once

class QWindow;

// Shows the window in front of the others: a minimised window is restored and a window hidden
// to the tray shown again, in the state it had.
void bringToFront(QWindow &window);
