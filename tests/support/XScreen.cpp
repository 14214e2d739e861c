// The outside view of the test's X server: titles, placement and pixels.
#include "XScreen.h"

#include <cstdlib>

namespace XTest {

// Asks the X server about windows and pixels, one request at a time, waiting for each reply before
// going on. Find walks the window tree from fRoot using Name and Viewable, and Popups filters the
// root's direct children and measures them with Geometry. The replies are heap blocks that the
// method which asked for them frees. A missing reply, as for a window that has just gone, becomes
// an empty, false, zero or marker result instead of an error. fRoot stays 0 when the connection
// fails, so Connected should be checked first.
Screen::Screen() : fConnection(xcb_connect(nullptr, nullptr))
{
	if (!xcb_connection_has_error(fConnection))
		fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
}

Screen::~Screen()
{
	// xcb_connect returns an object even on failure, and that one has to be released as well.
	xcb_disconnect(fConnection);
}

bool Screen::Connected() const
{
	return !xcb_connection_has_error(fConnection);
}

std::string Screen::Name(xcb_window_t window)
{
	// The length limit counts 4-byte units, so up to 4096 bytes of the title are fetched.
	auto reply = xcb_get_property_reply(fConnection,
	                                    xcb_get_property(fConnection, 0, window, XCB_ATOM_WM_NAME,
	                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
	                                    nullptr);
	std::string name;
	// The property value has no terminating zero, so its length must be passed along.
	if (reply != nullptr)
		name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
		            size_t(xcb_get_property_value_length(reply)));
	free(reply);
	return name;
}

bool Screen::Viewable(xcb_window_t window)
{
	auto reply = xcb_get_window_attributes_reply(
	        fConnection, xcb_get_window_attributes(fConnection, window), nullptr);
	// Viewable means that the window and all its ancestors are mapped; a mapped window inside an
	// unmapped frame does not qualify.
	bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
	free(reply);
	return viewable;
}

xcb_window_t Screen::Find(const std::string& name, bool viewableOnly)
{
	return FindBelow(name, viewableOnly, fRoot, 0);
}

xcb_window_t Screen::FindBelow(const std::string& name, bool viewableOnly, xcb_window_t parent,
                               int depth)
{
	auto tree = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, parent), nullptr);
	if (tree == nullptr)
		return 0;
	xcb_window_t found = 0;
	xcb_window_t* children = xcb_query_tree_children(tree);
	for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; i++) {
		// A window with the right title that fails the viewable test is still searched below. The
		// root's children are tested at depth 0 and the descent ends at depth 2, which is three
		// levels below the root.
		if (Name(children[i]) == name && (!viewableOnly || Viewable(children[i])))
			found = children[i];
		else if (depth < 2)
			found = FindBelow(name, viewableOnly, children[i], depth + 1);
	}
	free(tree);
	return found;
}

Placed Screen::Geometry(xcb_window_t window)
{
	Placed placed;
	placed.window = window;
	// Translating the window's own (0, 0) gives its place on the root even inside a frame; the
	// geometry reply's x and y would be relative to the parent.
	auto place = xcb_translate_coordinates_reply(
	        fConnection, xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr);
	auto geometry =
	        xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr);
	placed.x = place != nullptr ? place->dst_x : -1;
	placed.y = place != nullptr ? place->dst_y : -1;
	placed.width = geometry != nullptr ? geometry->width : 0;
	placed.height = geometry != nullptr ? geometry->height : 0;
	free(place);
	free(geometry);
	return placed;
}

uint32_t Screen::Pixel(int x, int y)
{
	auto image = xcb_get_image_reply(fConnection,
	                                 xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot,
	                                               int16_t(x), int16_t(y), 1, 1, ~0u),
	                                 nullptr);
	// The marker's top byte is not zero, so it cannot equal a pixel that was read.
	uint32_t value = 0xdeadbeef;
	if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
		const uint8_t* data = xcb_get_image_data(image);
		// The bytes arrive as B, G, R: 30 20 10 becomes 0x102030.
		value = (uint32_t(data[2]) << 16) | (uint32_t(data[1]) << 8) | data[0];
	}
	free(image);
	return value;
}

std::vector<Placed> Screen::Popups()
{
	std::vector<Placed> popups;
	auto tree = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr);
	if (tree == nullptr)
		return popups;
	xcb_window_t* children = xcb_query_tree_children(tree);
	// The server lists children from the bottom of the stack to the top, so the last entry is the
	// topmost pop-up.
	for (int i = 0; i < xcb_query_tree_children_length(tree); i++) {
		auto attributes = xcb_get_window_attributes_reply(
		        fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr);
		if (attributes != nullptr && attributes->override_redirect &&
		    attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
			Placed placed = Geometry(children[i]);
			if (placed.x >= 0 && placed.y >= 0 && placed.width > 1 && placed.height > 1)
				popups.push_back(placed);
		}
		free(attributes);
	}
	free(tree);
	return popups;
}

} // namespace XTest
