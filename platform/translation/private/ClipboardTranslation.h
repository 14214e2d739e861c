// Registers the translators as the clipboard's converter of images.
#pragma once

namespace Translation {

// Makes the clipboard offer archived bitmaps in the formats translators
// write, and read images of other programs through them. Returns true.
bool RegisterClipboardFormats();

} // namespace Translation
