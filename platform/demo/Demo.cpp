// The demo program: opens one window on the display with the demo's views;
// the close box (or Command-Q) ends it. Usage: vistel-demo [left top right bottom].
#include <cstdio>
#include <cstdlib>

#include "Application.h"
#include "DemoViews.h"
#include "Window.h"

namespace {

// The demo's only window; closing it quits the application.
class DemoWindow : public BWindow
{
public:
	explicit DemoWindow(BRect frame)
	    : BWindow(frame, "Vistel demo", B_TITLED_WINDOW, B_NOT_ZOOMABLE)
	{
		SetSizeLimits(300, 4000, 200, 4000);
		AddChild(new Demo::SwatchView(BRect(10, 10, 209, 109)));
		AddChild(new Demo::ShapesView(BRect(220, 10, 419, 109)));
		BRect bounds = Bounds();
		AddChild(new Demo::ImageView(BRect(10, 120, bounds.right - 10, bounds.bottom - 70)));
		AddChild(new Demo::TextView(
		        BRect(10, bounds.bottom - 60, bounds.right - 10, bounds.bottom - 10)));
	}

	bool QuitRequested() override
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

class DemoApplication : public BApplication
{
public:
	explicit DemoApplication(BRect frame)
	    : BApplication("application/x-vnd.vistel-demo"), fFrame(frame)
	{
	}

	void ReadyToRun() override
	{
		(new DemoWindow(fFrame))->Show();
		std::printf("vistel-demo: window shown\n");
		std::fflush(stdout);
	}

private:
	BRect fFrame;
};

} // namespace

int main(int argc, char** argv)
{
	BRect frame(100, 100, 739, 579);
	if (argc == 5) {
		frame = BRect(std::atof(argv[1]), std::atof(argv[2]), std::atof(argv[3]),
		              std::atof(argv[4]));
		if (!frame.IsValid()) {
			std::fprintf(stderr, "vistel-demo: the frame needs left <= right and top <= bottom\n");
			return 2;
		}
	}
	DemoApplication application(frame);
	if (application.InitCheck() != B_OK)
		return 1;
	application.Run();
	return 0;
}
