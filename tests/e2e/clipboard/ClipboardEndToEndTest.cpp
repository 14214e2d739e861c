// The system clipboard against real X clients: xclip reads what a program of
// the platform copied and puts images there for it to paste, large ones by
// INCR both ways; a hostile owner's huge claim is refused.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ClipboardImages.h"
#include "ProbeProcess.h"
#include "TempFolder.h"
#include "TranslationDefs.h"
#include "X11Support.h"

using namespace ClipboardTest;

namespace {

// A last line without a newline still counts, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::stringstream stream(text);
	for (std::string line; std::getline(stream, line);)
		lines.push_back(line);
	return lines;
}

// What the clipboard gives xclip for a target.
std::string ReadWithXclip(const char* target)
{
	// The output is drained to its end before Wait(): with a large image xclip would otherwise
	// block on a full pipe and never exit.
	Process xclip({"xclip", "-selection", "clipboard", "-t", target, "-o"});
	std::string output = xclip.All();
	xclip.Wait();
	return output;
}

// The report of the watching probe for a bitmap: "bitmap W H checksum".
std::string BitmapReport(const BBitmap& bitmap)
{
	// Bounds are inclusive, so a bitmap 45 pixels wide has an IntegerWidth of 44 and one is added
	// back. The text must match what the probe prints, character for character.
	return "bitmap " + std::to_string(bitmap.Bounds().IntegerWidth() + 1) + " " +
	       std::to_string(bitmap.Bounds().IntegerHeight() + 1) + " " +
	       std::to_string(Checksum(bitmap));
}

// The report without its memory figure.
std::string Report(const std::string& line)
{
	// Without " peak " find() gives npos and the whole line is kept.
	return line.substr(0, line.find(" peak "));
}

// The probe's memory figure in KiB, or -1 where the line has none. In "none peak 5120" the mark is
// found at 4, and the number is read from 4 + 6 = 10.
long Peak(const std::string& line)
{
	size_t at = line.find(" peak ");
	return at == std::string::npos ? -1 : std::atol(line.c_str() + at + 6);
}

class ClipboardEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Skipping here also keeps the test's body from running. The first call starts the server
		// that the later tests share.
		if (SharedServer() == nullptr || !XTest::OnPath("xclip"))
			GTEST_SKIP() << "Xvfb, openbox or xclip is not installed";
		ASSERT_FALSE(fTemp.Path().empty());
		fFolder = fTemp.Path();
	}

	// Puts bytes on the clipboard with xclip, which serves them until
	// another client takes the clipboard or it is ended.
	std::unique_ptr<Process> OfferWithXclip(const char* target, const std::vector<uint8>& bytes)
	{
		// The counter gives each offer of a test its own file (offer0, offer1), so a later offer
		// does not overwrite one that is still being served.
		std::string file = fFolder + "/offer" + std::to_string(fOffers++);
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement, before xclip opens it.
		std::ofstream(file, std::ios::binary)
		        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
		// With -quiet xclip stays in the foreground instead of forking, so the Process holds the
		// pid that really serves the data. The caller must keep the pointer: destroying it ends
		// xclip and the offer.
		return std::make_unique<Process>(std::vector<std::string>{"xclip", "-quiet", "-selection",
		                                                          "clipboard", "-t", target, "-i",
		                                                          file},
		                                 true);
	}

	TestSupport::TempFolder fTemp{"clipboard"};
	std::string fFolder;
	int fOffers = 0;
};

TEST_F(ClipboardEndToEndTest, ACopiedBitmapIsReadByOtherProgramsAsPNG)
{
	// Without "quit" the probe keeps running and can answer the requests below; its "copied" line
	// shows that the commit is done before xclip asks.
	Process probe({ProbePath(), "copy", "61", "37"});
	ASSERT_EQ(probe.Line(), "copied");

	std::vector<std::string> targets = Lines(ReadWithXclip("TARGETS"));
	for (const char* expected : {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "image/png",
	                             "image/bmp", "application/x-vnd.vistel-message"})
		EXPECT_NE(std::find(targets.begin(), targets.end(), expected), targets.end()) << expected;
	// PNG is the first image type on offer.
	auto firstImage = std::find_if(targets.begin(), targets.end(),
	                               [](const std::string& t) { return t.find('/') != t.npos; });
	ASSERT_NE(firstImage, targets.end());
	// The search took the first name with a slash, so the platform's own message type must come
	// after PNG too.
	EXPECT_EQ(*firstImage, "image/png");

	std::string png = ReadWithXclip("image/png");
	std::unique_ptr<BBitmap> decoded = Decode(Bytes(png));
	ASSERT_NE(decoded, nullptr);
	EXPECT_EQ(Mismatches(*decoded, 61, 37), 0);
}

TEST_F(ClipboardEndToEndTest, AnImageFromAnotherProgramIsPasted)
{
	Process probe({ProbePath(), "watch"});
	// The probe starts watching before it prints this first report. Reading it ensures that the
	// offer below is noticed and that the next line is about that offer.
	ASSERT_FALSE(probe.Line().empty());
	std::unique_ptr<BBitmap> bitmap = PatternBitmap(45, 33);
	auto xclip = OfferWithXclip("image/png", Encode(*bitmap, B_PNG_FORMAT));
	EXPECT_EQ(Report(probe.Line()), BitmapReport(*bitmap));

	// Text taken by another program: nothing to paste any more.
	auto text = OfferWithXclip("UTF8_STRING", Bytes("hello"));
	EXPECT_EQ(Report(probe.Line()), "none");
	// Then an image again, and a copy of another program of the platform.
	auto again = OfferWithXclip("image/png", Encode(*bitmap, B_PNG_FORMAT));
	EXPECT_EQ(Report(probe.Line()), BitmapReport(*bitmap));
	Process copier({ProbePath(), "copy", "12", "9"});
	ASSERT_EQ(copier.Line(), "copied");
	// Both processes build the pattern from the same arguments, so the expected checksum can be
	// computed here.
	EXPECT_EQ(Report(probe.Line()), BitmapReport(*PatternBitmap(12, 9)));
}

TEST_F(ClipboardEndToEndTest, ALargeImageCrossesByIncrBothWays)
{
	// Noise does not compress: the PNG is about 20 MB.
	Process probe({ProbePath(), "copy", "3200", "2400", "noise"});
	ASSERT_EQ(probe.Line(), "copied");
	std::string png = ReadWithXclip("image/png");
	// If the noise did compress, the image might fit into one property and INCR would go untested.
	EXPECT_GT(png.size(), size_t(20) * 1000 * 1000);
	std::unique_ptr<BBitmap> decoded = Decode(Bytes(png));
	ASSERT_NE(decoded, nullptr);
	EXPECT_EQ(Mismatches(*decoded, 3200, 2400, true), 0);

	Process watcher({ProbePath(), "watch"});
	// The first probe still owns the clipboard, so this report is about its copy. Left unread, it
	// would be taken for the answer to the offer below.
	ASSERT_FALSE(watcher.Line().empty());
	auto xclip = OfferWithXclip("image/png", Bytes(png));
	EXPECT_EQ(Report(watcher.Line(120000)), BitmapReport(*decoded));
}

// Another client that owns the clipboard, offers PNG and answers with an
// INCR announcement of a size it never sends.
class HostileOwner
{
public:
	explicit HostileOwner(uint32 claimed) : fClaimed(claimed)
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		// The window is never mapped; it exists only to own the selection.
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), 0, 0, 1, 1, 0,
		                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
		xcb_set_selection_owner(c, fWindow, fObserver.Atom("CLIPBOARD"), XCB_CURRENT_TIME);
		xcb_flush(c);
		fPng = fObserver.Atom("image/png");
		fTargets = fObserver.Atom("TARGETS");
		fIncr = fObserver.Atom("INCR");
		// The thread starts last, because Serve() and Answer() read the window's connection, the
		// atoms and the claim without a lock.
		fThread = std::thread([this] { Serve(); });
	}

	~HostileOwner()
	{
		// Serve() sees the flag after at most about 50 ms of idle polling. The join must come
		// before the members go, since the thread uses the connection.
		fStop = true;
		fThread.join();
	}

private:
	void Serve()
	{
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (!fStop) {
			// Queued events are drained before poll(): xcb may already have read them from the
			// socket, and the descriptor would then show nothing.
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				// The top bit only marks events sent by another client, so it is masked off.
				if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
					Answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
				free(event);
			}
			poll(&descriptor, 1, 50);
		}
	}

	void Answer(const xcb_selection_request_event_t* request)
	{
		xcb_connection_t* c = fObserver.Connection();
		if (request->target == fTargets) {
			xcb_atom_t targets[] = {fTargets, fPng};
			xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
			                    XCB_ATOM_ATOM, 32, 2, targets);
		} else if (request->target == fPng) {
			xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
			                    fIncr, 32, 1, &fClaimed);
		}
		xcb_selection_notify_event_t notify = {};
		notify.response_type = XCB_SELECTION_NOTIFY;
		notify.requestor = request->requestor;
		notify.selection = request->selection;
		notify.target = request->target;
		notify.property = request->property;
		// The property is written before this notice, as the requestor reads it on arrival. An
		// empty event mask delivers to the client that created the window.
		xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&notify));
		xcb_flush(c);
	}

	uint32 fClaimed;
	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
	xcb_atom_t fPng = 0, fTargets = 0, fIncr = 0;
	std::atomic<bool> fStop{false};
	std::thread fThread;
};

TEST_F(ClipboardEndToEndTest, AHugeClaimIsRefusedBeforeAnythingIsAllocated)
{
	Process probe({ProbePath(), "watch"});
	std::string first = probe.Line();
	ASSERT_FALSE(first.empty());
	HostileOwner owner(500u << 20);
	std::string report = probe.Line();
	EXPECT_EQ(Report(report), "none");
	// The claim is 500 MiB, or 512,000 KiB, against an allowed growth of 65,536 KiB. A peak never
	// falls, so even a buffer filled and freed before the report would show.
	EXPECT_LT(Peak(report) - Peak(first), 64 * 1024) << first << " / " << report;

	// The refusal is the size check's, not a timeout's.
	std::string error;
	std::unique_ptr<Display::Backend> reader =
	        Display::X11Backend::Create(Display::Options(), &error);
	ASSERT_NE(reader, nullptr) << error;
	std::vector<uint8> data;
	EXPECT_EQ(reader->ReadClipboard("image/png", &data), B_NO_MEMORY);
	EXPECT_TRUE(data.empty());
}

// A clipboard manager written here: it takes CLIPBOARD_MANAGER and, asked to
// save the clipboard, keeps its PNG.
class ClipboardManager
{
public:
	// Only claims the selection; there is no thread, so requests wait on the connection until
	// SavePng() is called.
	ClipboardManager()
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), 0, 0, 1, 1, 0,
		                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
		xcb_set_selection_owner(c, fWindow, fObserver.Atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
		xcb_flush(c);
	}

	// Serves one SAVE_TARGETS request; the PNG it fetched.
	std::string SavePng()
	{
		xcb_connection_t* c = fObserver.Connection();
		EventPointer request = Wait(XCB_SELECTION_REQUEST);
		if (request == nullptr)
			return "<not asked>";
		// This points into the request, which must stay alive until the answer is filled in below.
		auto* save = reinterpret_cast<xcb_selection_request_event_t*>(request.get());
		if (save->target != fObserver.Atom("SAVE_TARGETS"))
			return "<asked something else>";
		// The image is fetched before the request is answered: the answer tells the asking program
		// that it may go, and its clipboard data with it.
		xcb_convert_selection(c, fWindow, fObserver.Atom("CLIPBOARD"), fObserver.Atom("image/png"),
		                      fObserver.Atom("_SAVED"), XCB_CURRENT_TIME);
		xcb_flush(c);
		std::string saved = Wait(XCB_SELECTION_NOTIFY) != nullptr
		                            ? fObserver.Property(fWindow, "_SAVED")
		                            : "<no answer>";
		xcb_selection_notify_event_t notify = {};
		notify.response_type = XCB_SELECTION_NOTIFY;
		notify.requestor = save->requestor;
		notify.selection = save->selection;
		notify.target = save->target;
		notify.property = save->property;
		xcb_send_event(c, 0, save->requestor, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&notify));
		xcb_flush(c);
		return saved;
	}

private:
	typedef std::unique_ptr<xcb_generic_event_t, decltype(&free)> EventPointer;

	// Events of other types are dropped, not kept for a later call. The 30 seconds limit each
	// silence, not the whole wait.
	EventPointer Wait(uint8 type)
	{
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (true) {
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				if ((event->response_type & 0x7f) == type)
					return EventPointer(event, &free);
				free(event);
			}
			if (poll(&descriptor, 1, 30000) <= 0)
				return EventPointer(nullptr, &free);
		}
	}

	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
};

TEST_F(ClipboardEndToEndTest, AtExitAClipboardManagerIsHandedTheImage)
{
	// The manager must own its selection before the probe starts, or the probe might find none
	// when it quits.
	ClipboardManager manager;
	Process probe({ProbePath(), "copy", "20", "10", "quit"});
	ASSERT_EQ(probe.Line(), "copied");
	// This comes before probe.Wait(), since the probe's request is answered only inside SavePng().
	std::string png = manager.SavePng();
	EXPECT_EQ(probe.Wait(), 0);
	std::unique_ptr<BBitmap> saved = Decode(Bytes(png));
	// If the hand-over failed, png holds a marker such as "<not asked>", which the failure message
	// then shows.
	ASSERT_NE(saved, nullptr) << png;
	EXPECT_EQ(Mismatches(*saved, 20, 10), 0);
}

} // namespace
