// Loads the bridge in a process of its own and prints what the roster would
// see of it: its formats, its answer for each file given, whether GdkPixbuf
// was open by then, and the size of each file it decodes. Run twice with the
// same cache folder, the second run answers from the remembered list.
#include <dlfcn.h>

#include <cstdio>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

bool PixbufOpen()
{
	void* handle = dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
	if (handle != nullptr)
		dlclose(handle);
	return handle != nullptr;
}

void PrintFormats(const char* kind, const vistel_format* formats, int32 count)
{
	for (int32 i = 0; i < count; i++)
		printf("%s %08x %08x %.3f %.3f %s %s\n", kind, formats[i].type, formats[i].group,
		       double(formats[i].quality), double(formats[i].capability), formats[i].MIME,
		       formats[i].name);
}

} // namespace

int main(int argc, char** argv)
{
	printf("open-at-start %d\n", PixbufOpen());
	AddOn bridge("pixbuf");
	if (!bridge.IsLoaded()) {
		printf("not loaded: %s\n", bridge.Error().c_str());
		return 1;
	}
	const vistel_translator& info = bridge.Info();
	PrintFormats("input", info.inputFormats, info.inputCount);
	PrintFormats("output", info.outputFormats, info.outputCount);
	for (int i = 1; i < argc; i++) {
		vistel_identity identity = {};
		int32 status = bridge.Identify(ReadFile(argv[i]), &identity);
		printf("identify %s %d %08x %.3f %.3f %s %s\n", argv[i], status, identity.type,
		       double(identity.quality), double(identity.capability), identity.MIME, identity.name);
	}
	printf("open-after-identify %d\n", PixbufOpen());
	for (int i = 1; i < argc; i++) {
		Image image = bridge.Decode(ReadFile(argv[i]));
		printf("decode %s %d %ux%u\n", argv[i], image.status, image.width, image.height);
	}
	return 0;
}
