// The seam through which the clipboard converts its data message to and
// from the data types of other programs. The clipboard lives in the
// interface kit, the translators above it: the translation kit registers
// the converter as it starts, and without one only the platform's own
// message type (and text) cross.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"

class BMessage;

namespace Interface {

// Converts between a clipboard data message and MIME-typed bytes. Every
// member may be called from any thread, also the display's event thread.
class ClipboardFormats
{
public:
	virtual ~ClipboardFormats() = default;

	// The types `data` can be given as, best first; empty when none.
	virtual std::vector<std::string> ExportTypes(const BMessage& data) = 0;
	// The bytes of `data` as one of those types.
	virtual status_t Export(const BMessage& data, const std::string& mimeType,
	                        std::vector<uint8>* bytes) = 0;
	// Of the types another program offers, the one to take; empty for none.
	virtual std::string ImportType(const std::vector<std::string>& offered) = 0;
	// Turns another program's bytes of that type into a data message.
	virtual status_t Import(const std::string& mimeType, const std::vector<uint8>& bytes,
	                        BMessage* data) = 0;
};

// Registers the converter (nullptr removes it); returns true, so that it
// can initialise a static. Any thread.
bool SetClipboardFormats(std::shared_ptr<ClipboardFormats> formats);
std::shared_ptr<ClipboardFormats> GetClipboardFormats();

} // namespace Interface
