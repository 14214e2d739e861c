// Writes a viewer settings file with the given boolean preferences set, so
// that the start-up benchmark runs the viewer as a user who chose them.
//
// Usage: startup_settings FILE NAME... (each NAME becomes true)
#include <Message.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: %s FILE NAME...\n", argv[0]);
		return 2;
	}
	BMessage settings;
	for (int i = 2; i < argc; i++)
		settings.AddBool(argv[i], true);
	std::vector<char> flat(size_t(settings.FlattenedSize()));
	if (settings.Flatten(flat.data(), ssize_t(flat.size())) != B_OK)
		return 1;
	FILE* file = fopen(argv[1], "wb");
	if (file == nullptr)
		return 1;
	bool written = fwrite(flat.data(), 1, flat.size(), file) == flat.size();
	return fclose(file) == 0 && written ? 0 : 1;
}
