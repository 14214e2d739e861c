// The moment the process first put a window's pixels on the screen. Work
// in the background that would compete with start-up (reading a large
// shared list, say) waits for it.
#pragma once

namespace Launch {

// Called by the interface kit after each present; cheap once noted.
void NoteFirstFrame();

// Whether a window of this process has presented a frame.
bool FirstFrameShown();

} // namespace Launch
