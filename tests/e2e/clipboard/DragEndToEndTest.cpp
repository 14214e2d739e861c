// Dragging out of a view of the platform into other programs: a drop target
// written here takes PNG data, and, as a file manager, has the file written
// into a folder it names; names that walk out of the folder write nothing.
// The probe's view drags and answers; xdotool moves the pointer.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../display/X11Support.h"
#include "ClipboardImages.h"
#include "Mime.h"
#include "ProbeProcess.h"
#include "XScreen.h"

using namespace ClipboardTest;

namespace {

XTest::Xvfb* SharedServer()
{
	static XTest::Xvfb server;
	static bool started = XTest::Xvfb::Available() && server.Start() && server.StartWindowManager();
	return started ? &server : nullptr;
}

typedef std::unique_ptr<xcb_generic_event_t, decltype(&free)> EventPointer;

// A top-level window of another program that speaks XDND version 5.
class DropTarget
{
public:
	explicit DropTarget(int x, int y)
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		uint32_t values[] = {1, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), x, y, 200, 200, 0,
		                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
		                  XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
		uint32_t version = 5;
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, Atom("XdndAware"), XCB_ATOM_ATOM, 32,
		                    1, &version);
		xcb_map_window(c, fWindow);
		xcb_flush(c);
		fMapped = Wait([](xcb_generic_event_t* e) {
			          return (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
		          }) != nullptr;
	}

	bool Mapped() const { return fMapped; }
	xcb_atom_t Atom(const char* name) { return fObserver.Atom(name); }
	XTest::Observer& Observer() { return fObserver; }

	// Answers every position with "accepted" until the drop; the drop.
	std::unique_ptr<xcb_client_message_event_t, decltype(&free)> AcceptUntilDrop()
	{
		xcb_atom_t position = Atom("XdndPosition");
		xcb_atom_t drop = Atom("XdndDrop");
		xcb_atom_t enter = Atom("XdndEnter");
		while (true) {
			EventPointer event = Wait([](xcb_generic_event_t* e) {
				return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
			});
			if (event == nullptr)
				return {nullptr, &free};
			auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
			if (message->type == enter)
				enterFlags = message->data.data32[1];
			if (message->type == position) {
				fSource = message->data.data32[0];
				Send("XdndStatus", 1, Atom("XdndActionCopy"));
			}
			if (message->type == drop) {
				fSource = message->data.data32[0];
				return {reinterpret_cast<xcb_client_message_event_t*>(event.release()), &free};
			}
		}
	}

	void Finish() { Send("XdndFinished", 1, Atom("XdndActionCopy")); }

	xcb_window_t Source() const { return fSource; }

	// Asks the source for one target of XdndSelection; its bytes, read in
	// one piece (small drags) .
	std::string Convert(const char* target, xcb_timestamp_t time)
	{
		xcb_connection_t* c = fObserver.Connection();
		xcb_atom_t property = Atom("_TEST_DROP");
		xcb_convert_selection(c, fWindow, Atom("XdndSelection"), Atom(target), property, time);
		xcb_flush(c);
		EventPointer event = Wait([](xcb_generic_event_t* e) {
			return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
		});
		if (event == nullptr)
			return "<no answer>";
		if (reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property == XCB_ATOM_NONE)
			return "<refused>";
		auto reply = xcb_get_property_reply(
		        c, xcb_get_property(c, 1, fWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22),
		        nullptr);
		std::string value;
		if (reply != nullptr) {
			value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			             xcb_get_property_value_length(reply));
		}
		free(reply);
		return value;
	}

	// Writes where the file shall go, as a file manager does, and asks for it.
	std::string DirectSave(const std::string& uri, xcb_timestamp_t time)
	{
		xcb_change_property(fObserver.Connection(), XCB_PROP_MODE_REPLACE, fSource,
		                    Atom("XdndDirectSave0"), Atom("text/plain"), 8, uri.size(), uri.data());
		return Convert("XdndDirectSave0", time);
	}

	uint32_t enterFlags = 0;

private:
	void Send(const char* type, uint32_t data1, uint32_t action)
	{
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = fSource;
		message.type = Atom(type);
		message.data.data32[0] = fWindow;
		message.data.data32[1] = data1;
		message.data.data32[std::string(type) == "XdndFinished" ? 2 : 4] = action;
		xcb_send_event(fObserver.Connection(), 0, fSource, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&message));
		xcb_flush(fObserver.Connection());
	}

	template <typename Match> EventPointer Wait(Match match)
	{
		for (auto it = fQueued.begin(); it != fQueued.end(); ++it) {
			if (match(it->get())) {
				EventPointer event(it->release(), &free);
				fQueued.erase(it);
				return event;
			}
		}
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (true) {
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				if (match(event))
					return EventPointer(event, &free);
				fQueued.emplace_back(event, &free);
			}
			if (poll(&descriptor, 1, 20000) <= 0)
				return EventPointer(nullptr, &free);
		}
	}

	std::deque<EventPointer> fQueued;
	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
	xcb_window_t fSource = 0;
	bool fMapped = false;
};

std::vector<uint8> Bytes(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

class DragEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (SharedServer() == nullptr || !XTest::OnPath("xdotool"))
			GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
		fProbe = std::make_unique<Process>(std::vector<std::string>{ProbePath(), "drag"});
		ASSERT_EQ(fProbe->Line(), "shown");
		XTest::Screen screen;
		ASSERT_TRUE(
		        XTest::WaitFor([&] { return screen.Find("clipboard-probe", true) != 0; }, 10000));
		fProbeWindow = screen.Find("clipboard-probe", true);
		char folder[] = "/tmp/vistel-drop-XXXXXX";
		ASSERT_NE(mkdtemp(folder), nullptr);
		fParent = folder;
		fFolder = fParent + "/Pictures here";
		std::filesystem::create_directory(fFolder);
	}

	void TearDown() override
	{
		if (!fParent.empty())
			std::filesystem::remove_all(fParent);
		fProbe.reset();
	}

	// Presses on the probe's view, drags onto the target and releases.
	void DragOnto(DropTarget& target)
	{
		ASSERT_TRUE(target.Mapped());
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "150", "150", "mousedown", "1"}), 0);
		ASSERT_EQ(fProbe->Line(), "dragging");
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "300", "320", "mousemove", "450", "350",
		                      "mouseup", "1"}),
		          0);
	}

	std::vector<std::string> Contents(const std::string& folder)
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(folder))
			names.push_back(entry.path().filename());
		std::sort(names.begin(), names.end());
		return names;
	}

	std::unique_ptr<Process> fProbe;
	xcb_window_t fProbeWindow = 0;
	std::string fParent;
	std::string fFolder;
};

TEST_F(DragEndToEndTest, ADropTargetReceivesTheImageAsPNG)
{
	DropTarget target(400, 300);
	DragOnto(target);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	// More than three types: the list is on the source window.
	EXPECT_EQ(target.enterFlags & 1, 1u);
	EXPECT_EQ(target.enterFlags >> 24, 5u);
	std::string list = target.Observer().Property(target.Source(), "XdndTypeList");
	std::vector<xcb_atom_t> types(list.size() / 4);
	memcpy(types.data(), list.data(), types.size() * 4);
	std::vector<xcb_atom_t> expected = {target.Atom("image/png"), target.Atom("image/bmp"),
	                                    target.Atom(B_FILE_MIME_TYPE),
	                                    target.Atom("XdndDirectSave0")};
	EXPECT_EQ(types, expected);
	EXPECT_EQ(target.Observer().Property(target.Source(), "XdndDirectSave0"), "Bitmap Clip.png");

	xcb_timestamp_t time = drop->data.data32[2];
	std::unique_ptr<BBitmap> png = Decode(Bytes(target.Convert("image/png", time)));
	ASSERT_NE(png, nullptr);
	EXPECT_EQ(Mismatches(*png, 64, 48), 0);
	EXPECT_EQ(fProbe->Line(), "data image/png");
	// A file manager that takes raw data gets the bytes of the file's format.
	std::unique_ptr<BBitmap> raw = Decode(Bytes(target.Convert(B_FILE_MIME_TYPE, time)));
	ASSERT_NE(raw, nullptr);
	EXPECT_EQ(Mismatches(*raw, 64, 48), 0);
	EXPECT_EQ(target.Convert("image/gif", time), "<refused>");
	target.Finish();
	// Our own windows take no drops.
	EXPECT_TRUE(target.Observer().Property(fProbeWindow, "XdndAware").empty());
}

TEST_F(DragEndToEndTest, DirectSaveWritesTheFileIntoTheFolderNamed)
{
	DropTarget target(400, 300);
	DragOnto(target);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	xcb_timestamp_t time = drop->data.data32[2];
	std::string folderUri = "file://" + fParent + "/Pictures%20here";

	// Names that leave the folder, or hide a slash, write nothing.
	for (const char* name : {"/../x.png", "/a%2Fb.png", "/%2E%2E/y.png", "/"})
		EXPECT_EQ(target.DirectSave(folderUri + name, time), "E") << name;
	EXPECT_TRUE(Contents(fFolder).empty());
	EXPECT_EQ(Contents(fParent), std::vector<std::string>{"Pictures here"});

	EXPECT_EQ(target.DirectSave(folderUri + "/Chosen%20name.png", time), "S");
	EXPECT_EQ(fProbe->Line(), "file image/png");
	target.Finish();
	EXPECT_EQ(Contents(fFolder), std::vector<std::string>{"Chosen name.png"});
	std::ifstream file(fFolder + "/Chosen name.png", std::ios::binary);
	std::stringstream bytes;
	bytes << file.rdbuf();
	std::unique_ptr<BBitmap> written = Decode(Bytes(bytes.str()));
	ASSERT_NE(written, nullptr);
	EXPECT_EQ(Mismatches(*written, 64, 48), 0);
}

} // namespace
