#pragma once

// Hands freed heap memory back to the system shortly after connections end: glibc keeps the
// freed buffers of a burst of tunnels resident otherwise, well after the burst.
namespace HeapTrim {
// Trims once, within half a second; calls until then share that trim.
void soon();
}
