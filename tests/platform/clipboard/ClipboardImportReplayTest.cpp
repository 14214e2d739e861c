// Replays the clipboard import fuzzer's seeds and every input it ever found
// through the fuzz target itself, under the sanitizers of this build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ClipboardImportReplayTest, SeedsAndKeptFindsAreHandled)
{
	int replayed = 0;
	for (const char* folder : {"fuzz/clipboard/corpus", "tests/inputs/crashers/clipboard"}) {
		std::filesystem::path path = std::filesystem::path(VISTEL_SOURCE_DIR) / folder;
		if (!std::filesystem::exists(path))
			continue;
		for (const auto& entry : std::filesystem::directory_iterator(path)) {
			std::ifstream file(entry.path(), std::ios::binary);
			std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
			                           std::istreambuf_iterator<char>());
			EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
			replayed++;
		}
	}
	EXPECT_GT(replayed, 0);
}

} // namespace
