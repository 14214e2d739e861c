// Opens a face in a process of its own and prints whether FreeType and
// fontconfig were open before the engine, and after its first face; then
// renders a character the face lacks, which asks fontconfig for another
// face. Run twice with the same store, the second run opens the remembered
// face.
#include <dlfcn.h>

#include <cstdio>

#include "FontEngine.h"
#include "FontFace.h"

namespace {

bool Open(const char* soname)
{
	void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
	if (handle != nullptr)
		dlclose(handle);
	return handle != nullptr;
}

void PrintOpen(const char* when)
{
	printf("%s freetype %d fontconfig %d\n", when, Open("libfreetype.so.6"),
	       Open("libfontconfig.so.1"));
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
		return 2;
	PrintOpen("start");
	Font::Engine engine(argv[1]);
	std::shared_ptr<Font::Face> face = engine.FindFace("DejaVu Sans", "Book");
	printf("face %s\n", face != nullptr ? face->Style().c_str() : "none");
	PrintOpen("after");
	if (face != nullptr) {
		std::shared_ptr<const Font::Glyph> glyph = face->GlyphFor(0x4E00, 10.0f);
		printf("glyph %s\n", glyph != nullptr && glyph->width > 0 ? "drawn" : "none");
		PrintOpen("end");
	}
	return 0;
}
