// How a view tells the scroll bars that target it that it scrolled: the
// scroll bar code registers a function here, so views need not link it.
#pragma once

class BScrollBar;

namespace Interface {

// Sets bar's value to value without scrolling its target again.
typedef void (*ScrollBarSync)(BScrollBar* bar, float value);

// Called by the scroll bar code once (any thread, before windows run).
void SetScrollBarSync(ScrollBarSync sync);
ScrollBarSync GetScrollBarSync();

} // namespace Interface
