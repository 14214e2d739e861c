// The program's entry point: one application object, its loop, and the
// settings written back as the object goes.
#include "VistelApp.h"

int main()
{
	VistelApp app;
	// An application that could not start (no display) has said why.
	if (app.InitCheck() != B_OK)
		return 1;
	app.Run();
	return 0;
}
