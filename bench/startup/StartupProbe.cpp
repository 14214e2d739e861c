// Starts a program and reports, from the X server's side, how long it took
// until its window showed a given colour (its first frame), when it last
// changed its window's content (its last frame, the smooth rendering where a
// viewer draws one) and how much memory the program used at most.
//
// Usage: startup_probe NAME X Y RRGGBB SETTLE_MS -- COMMAND [ARGS...]
// NAME is part of the window's title; (X, Y) is a point of the window's
// content, or -1 -1 for "anywhere on a grid of points over the window";
// SETTLE_MS is how long the program runs on after its first frame before its
// peak memory is read and it is ended. Prints one line:
//   mapped_ms=<window shown> first_frame_ms=<colour seen>
//   last_frame_ms=<last content change> peak_rss_kb=<VmHWM>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimeoutMilliseconds = 60000;
constexpr int kTolerance = 16;

// A shown window whose title holds name, at most two levels below root.
// Each level's questions go out together: asked one window at a time, they
// cost a round trip each, and a search took 4-5 ms while the server was busy
// with a program's start; the probe saw a shown window that much later.
xcb_window_t Find(xcb_connection_t* connection, xcb_window_t root, const std::string& name)
{
	std::vector<xcb_window_t> level = {root};
	for (int depth = 0; depth <= 2 && !level.empty(); depth++) {
		std::vector<xcb_query_tree_cookie_t> trees;
		for (xcb_window_t parent : level)
			trees.push_back(xcb_query_tree(connection, parent));
		std::vector<xcb_window_t> children;
		for (xcb_query_tree_cookie_t cookie : trees) {
			auto tree = xcb_query_tree_reply(connection, cookie, nullptr);
			if (tree == nullptr)
				continue;
			xcb_window_t* list = xcb_query_tree_children(tree);
			children.insert(children.end(), list, list + xcb_query_tree_children_length(tree));
			free(tree);
		}
		std::vector<xcb_get_property_cookie_t> names;
		std::vector<xcb_get_window_attributes_cookie_t> attributes;
		for (xcb_window_t child : children) {
			names.push_back(xcb_get_property(connection, 0, child, XCB_ATOM_WM_NAME,
			                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
			attributes.push_back(xcb_get_window_attributes(connection, child));
		}
		xcb_window_t found = 0;
		for (size_t i = 0; i < children.size(); i++) {
			auto property = xcb_get_property_reply(connection, names[i], nullptr);
			auto state = xcb_get_window_attributes_reply(connection, attributes[i], nullptr);
			std::string title;
			if (property != nullptr)
				title.assign(static_cast<const char*>(xcb_get_property_value(property)),
				             size_t(xcb_get_property_value_length(property)));
			if (found == 0 && state != nullptr && state->map_state == XCB_MAP_STATE_VIEWABLE &&
			    title.find(name) != std::string::npos)
				found = children[i];
			free(property);
			free(state);
		}
		if (found != 0)
			return found;
		level = std::move(children);
	}
	return 0;
}

long PixelInWindow(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, int x,
                   int y)
{
	auto place = xcb_translate_coordinates_reply(
	        connection, xcb_translate_coordinates(connection, window, root, int16_t(x), int16_t(y)),
	        nullptr);
	if (place == nullptr)
		return -1;
	int16_t screenX = place->dst_x;
	int16_t screenY = place->dst_y;
	free(place);
	auto image = xcb_get_image_reply(
	        connection,
	        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, screenX, screenY, 1, 1, ~0u),
	        nullptr);
	long value = -1;
	if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
		const uint8_t* data = xcb_get_image_data(image);
		value = (long(data[2]) << 16) | (long(data[1]) << 8) | data[0];
	}
	free(image);
	return value;
}

double Milliseconds(Clock::time_point since)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

bool Near(long actual, long expected)
{
	if (actual < 0)
		return false;
	for (int shift = 0; shift < 24; shift += 8) {
		if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > kTolerance)
			return false;
	}
	return true;
}

// Whether the colour shows at any point of a grid over the window's content:
// for viewers that place the image where the probe cannot know beforehand.
bool ColorOnGrid(xcb_connection_t* connection, xcb_window_t window, long color)
{
	auto geometry =
	        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
	if (geometry == nullptr)
		return false;
	const int width = geometry->width, height = geometry->height;
	free(geometry);
	constexpr int kSteps = 12;
	std::vector<xcb_get_image_cookie_t> cookies;
	for (int row = 1; row < kSteps; row++) {
		for (int column = 1; column < kSteps; column++) {
			cookies.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
			                                int16_t(width * column / kSteps),
			                                int16_t(height * row / kSteps), 1, 1, ~0u));
		}
	}
	// A block around the middle too: a viewer that caps its zoom shows a tiny
	// image there (nsxiv draws a 1 x 1 image as 8 x 8 pixels above its bar).
	constexpr int kMiddle = 64;
	const int middleWidth = std::min(width, kMiddle), middleHeight = std::min(height, kMiddle);
	xcb_get_image_cookie_t middle =
	        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
	                      int16_t((width - middleWidth) / 2), int16_t((height - middleHeight) / 2),
	                      uint16_t(middleWidth), uint16_t(middleHeight), ~0u);
	bool found = false;
	if (auto image = xcb_get_image_reply(connection, middle, nullptr)) {
		const uint8_t* data = xcb_get_image_data(image);
		for (int i = 0; i + 4 <= xcb_get_image_data_length(image) && !found; i += 4)
			found = Near((long(data[i + 2]) << 16) | (long(data[i + 1]) << 8) | data[i], color);
		free(image);
	}
	for (xcb_get_image_cookie_t cookie : cookies) {
		auto image = xcb_get_image_reply(connection, cookie, nullptr);
		if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
			const uint8_t* data = xcb_get_image_data(image);
			found = found || Near((long(data[2]) << 16) | (long(data[1]) << 8) | data[0], color);
		}
		free(image);
	}
	return found;
}

// Waits out the settle time, returning when the window's content last
// changed (as the server's damage reports tell), or -1 without that extension.
double LastChange(xcb_connection_t* connection, xcb_window_t window, Clock::time_point start,
                  double firstFrame, int settle)
{
	const xcb_query_extension_reply_t* extension =
	        xcb_get_extension_data(connection, &xcb_damage_id);
	if (extension == nullptr || !extension->present) {
		poll(nullptr, 0, settle);
		return -1;
	}
	free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
	                                    nullptr));
	xcb_damage_damage_t damage = xcb_generate_id(connection);
	xcb_damage_create(connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
	xcb_flush(connection);
	double last = firstFrame;
	const double end = Milliseconds(start) + settle;
	while (Milliseconds(start) < end) {
		pollfd descriptor = {xcb_get_file_descriptor(connection), POLLIN, 0};
		poll(&descriptor, 1, std::max(1, int(end - Milliseconds(start))));
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			if ((event->response_type & 0x7f) == extension->first_event + XCB_DAMAGE_NOTIFY) {
				last = Milliseconds(start);
				xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
				xcb_flush(connection);
			}
			free(event);
		}
	}
	xcb_damage_destroy(connection, damage);
	return last;
}

long PeakResidentKilobytes(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmHWM:", 0) == 0)
			return std::atol(line.c_str() + 6);
	}
	return -1;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 8 || strcmp(argv[6], "--") != 0) {
		fprintf(stderr, "usage: %s NAME X Y RRGGBB SETTLE_MS -- COMMAND [ARGS...]\n", argv[0]);
		return 2;
	}
	std::string name = argv[1];
	int x = atoi(argv[2]);
	int y = atoi(argv[3]);
	long color = strtol(argv[4], nullptr, 16);
	int settle = atoi(argv[5]);

	xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
	if (xcb_connection_has_error(connection)) {
		fprintf(stderr, "startup_probe: cannot connect to the X server\n");
		return 1;
	}
	xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

	Clock::time_point start = Clock::now();
	pid_t child = fork();
	if (child == 0) {
		execvp(argv[7], argv + 7);
		_exit(127);
	}
	double mapped = -1;
	double firstFrame = -1;
	xcb_window_t window = 0;
	while (Milliseconds(start) < kTimeoutMilliseconds && waitpid(child, nullptr, WNOHANG) == 0) {
		if (window == 0 && (window = Find(connection, root, name)) != 0)
			mapped = Milliseconds(start);
		bool shown =
		        window != 0 && (x < 0 ? ColorOnGrid(connection, window, color)
		                              : Near(PixelInWindow(connection, root, window, x, y), color));
		if (shown) {
			firstFrame = Milliseconds(start);
			break;
		}
		poll(nullptr, 0, 1);
	}
	double lastFrame = -1;
	if (firstFrame >= 0)
		lastFrame = LastChange(connection, window, start, firstFrame, settle);
	long peak = PeakResidentKilobytes(child);
	kill(child, SIGTERM);
	waitpid(child, nullptr, 0);
	xcb_disconnect(connection);
	printf("mapped_ms=%.1f first_frame_ms=%.1f last_frame_ms=%.1f peak_rss_kb=%ld\n", mapped,
	       firstFrame, lastFrame, peak);
	return firstFrame >= 0 ? 0 : 1;
}
