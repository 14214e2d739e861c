// The system clipboard on a display whose clipboard is the desktop's: what
// BClipboard commits is offered to other programs, what they put there is
// read back as a data message, and their changes reach the watchers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClipboardStore.h"
#include "display/Backend.h"

namespace Interface {

// The MIME type under which the flattened data message itself is offered,
// for exact round trips between the platform's programs.
inline constexpr const char* kClipboardMessageType = "application/x-vnd.vistel-message";

// Turns another program's bytes of one type into the clipboard's data
// message: the platform's own message type is unflattened (and must read as
// one), text becomes "text/plain" data, and other types go to the
// converter. B_BAD_DATA for bytes that do not read.
status_t ImportClipboardData(const std::string& mimeType, const std::vector<uint8>& bytes,
                             BMessage* data);

// A clipboard store over a display backend, for the clipboard named
// "system"; other names stay in-process. It listens to the backend for
// changes. Any thread; foreign reads are made one at a time, and the last
// one is kept until the clipboard changes. Shares the backend.
class DisplayClipboardStore : public Clipboard::Store, public Display::DisplayListener
{
public:
	explicit DisplayClipboardStore(std::shared_ptr<Display::Backend> backend);
	~DisplayClipboardStore() override;

	status_t Read(const char* name, Clipboard::Contents* contents) override;
	status_t Write(const char* name, std::vector<uint8> flattened, BMessenger source,
	               uint32* count) override;
	uint32 Count(const char* name) override;
	void ApplicationEnding() override;

	void ClipboardChanged(bool ownedByUs) override;

	Display::Backend* Backend() const { return fBackend.get(); }

private:
	void ReadForeign(Clipboard::Contents* contents);

	std::shared_ptr<Display::Backend> fBackend;
	std::shared_ptr<Clipboard::Store> fLocal;
	std::mutex fLock;
	Clipboard::Contents fOurs;
	uint32 fCount = 0;
	bool fForeignValid = false;
	Clipboard::Contents fForeign;
	std::mutex fReadLock;
};

// The one DisplayClipboardStore of backend, or nullptr when backend's
// clipboard is not the desktop's.
std::shared_ptr<Clipboard::Store>
DisplayClipboardFor(const std::shared_ptr<Display::Backend>& backend);
// Makes that store the default store, if there is one; RemoveDisplayClipboard
// puts the in-process one back if a display store is in use.
void InstallDisplayClipboard(const std::shared_ptr<Display::Backend>& backend);
void RemoveDisplayClipboard();

} // namespace Interface
