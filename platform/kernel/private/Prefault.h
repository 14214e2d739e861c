// Faulting in a new large buffer from several threads at once. Each first
// touch of a page costs a fault, and under a hypervisor one costs microseconds:
// a decoded photograph or a screen-sized framebuffer faulted by the one thread
// that fills it spends longer there than in the filling. Faults on different
// pages run side by side.
#pragma once

#include <cstddef>

namespace Kernel {

// Makes every page of [address, address + bytes) resident and writable, its
// content unchanged. Small ranges are left to fault as they are used. Call it
// before anyone else uses the memory; returns when every page is in.
void FaultIn(void* address, size_t bytes);

} // namespace Kernel
