// Faulting in a large buffer from several threads: every page of the range
// ends up resident, and what the memory held is still there.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "Prefault.h"

namespace {

constexpr size_t kPage = 4096;

class Mapping
{
public:
	explicit Mapping(size_t bytes)
	    : fBytes(bytes), fAddress(static_cast<uint8_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
	                                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
	{
		// Whole huge pages would make neighbours of the range resident too.
		if (fAddress != MAP_FAILED)
			madvise(fAddress, fBytes, MADV_NOHUGEPAGE);
	}
	~Mapping()
	{
		if (fAddress != MAP_FAILED)
			munmap(fAddress, fBytes);
	}
	uint8_t* Address() const { return fAddress; }

	// Whether each page of the mapping is resident.
	std::vector<bool> Resident() const
	{
		std::vector<unsigned char> pages((fBytes + kPage - 1) / kPage);
		std::vector<bool> resident(pages.size(), false);
		if (mincore(fAddress, fBytes, pages.data()) == 0) {
			for (size_t k = 0; k < pages.size(); k++)
				resident[k] = (pages[k] & 1) != 0;
		}
		return resident;
	}

private:
	size_t fBytes;
	uint8_t* fAddress;
};

} // namespace

TEST(Prefault, EveryPageOfTheRangeIsInAndItsContentKept)
{
	ASSERT_EQ(sysconf(_SC_PAGESIZE), long(kPage));
	struct Case
	{
		size_t offset;
		size_t bytes;
	} cases[] = {
	        {0, size_t(8) << 20},                        // whole pages, slices that divide evenly
	        {kPage / 2, (size_t(5) << 20) + 123},        // starts and ends inside a page
	        {3 * kPage + 1, (size_t(17) << 20) + kPage}, // more slices than threads may run
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << "offset " << test.offset << " bytes " << test.bytes);
		Mapping mapping(test.offset + test.bytes + 4 * kPage);
		ASSERT_NE(mapping.Address(), MAP_FAILED);
		uint8_t* begin = mapping.Address() + test.offset;
		// Content in a few pages before the call, at both ends and inside.
		const size_t marked[] = {0, kPage * 7 + 5, test.bytes / 2, test.bytes - 1};
		for (size_t at : marked)
			begin[at] = uint8_t(at % 251 + 1);

		Kernel::FaultIn(begin, test.bytes);

		std::vector<bool> resident = mapping.Resident();
		size_t first = test.offset / kPage;
		size_t last = (test.offset + test.bytes - 1) / kPage;
		size_t missing = 0;
		for (size_t page = first; page <= last; page++)
			missing += resident[page] ? 0 : 1;
		EXPECT_EQ(missing, 0u);
		// Pages past the range are left alone.
		EXPECT_FALSE(resident[last + 2]);
		for (size_t at : marked)
			EXPECT_EQ(begin[at], uint8_t(at % 251 + 1)) << at;
	}
}
