// The clipboard contents as typed representations, and the listener that
// hears about clipboard and screen changes.
#pragma once

#include "Types.h"

#include <functional>
#include <string>
#include <vector>

namespace Display {

// Makes the bytes of one representation when someone asks for it. Called on
// the backend's event thread (x11) or the reading thread (headless); it must be
// safe to call from there and must not call into the backend.
typedef std::function<status_t(const std::string& mimeType, std::vector<uint8>* data)>
        ClipboardProducer;

// What the program puts on the clipboard: a list of MIME types in order of
// preference, each with its bytes, or produced on request when its bytes are
// absent from `data` (then `producer` must be set).
struct ClipboardContent
{
	struct Representation
	{
		std::string mimeType;
		std::vector<uint8> data;
		bool lazy = false; // produced by `producer` when asked for
	};
	std::vector<Representation> representations;
	ClipboardProducer producer;

	void Add(std::string mimeType, std::vector<uint8> data)
	{
		representations.push_back({std::move(mimeType), std::move(data), false});
	}
	void AddLazy(std::string mimeType)
	{
		representations.push_back({std::move(mimeType), {}, true});
	}
};

// A drag the program starts (Backend::StartDrag).
struct DragRequest
{
	WindowId source = kNoWindow;
	// The drag image, row by row, bytes B, G, R, A in memory; may be empty.
	// The alpha byte is used only with imageHasAlpha (straight alpha; seen
	// through where a compositor runs).
	std::vector<uint32> image;
	int32 imageWidth = 0;
	int32 imageHeight = 0;
	bool imageHasAlpha = false;
	IntPoint hotSpot;
	std::vector<std::string> mimeTypes; // offered types, produced by `producer`
	ClipboardProducer producer;
	// When set, a file manager may ask for a file instead of data: called
	// with the directory it names and the file name there (fileName, unless
	// the target chose another); writes the file. Runs where producer runs.
	std::string fileName;
	std::function<status_t(const std::string& directory, const std::string& fileName)> writeFile;
};

// Hears about changes that belong to no window. Called on the backend's event
// thread (x11) or the thread that made the change (headless), never with a
// backend lock held.
class DisplayListener
{
public:
	virtual ~DisplayListener() = default;
	// The clipboard changed: ownedByUs is false when another client took it.
	virtual void ClipboardChanged(bool ownedByUs) = 0;
	virtual void ScreenChanged(const IntRect& /*frame*/) {}
	// The connection to the screen is gone (the X server ended): the
	// windows are dead and the program should quit.
	virtual void DisplayLost() {}
};

} // namespace Display
