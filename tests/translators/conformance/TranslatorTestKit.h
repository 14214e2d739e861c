// Test-side access to translator add-ons without the roster: loads a built
// add-on with dlopen and drives its C interface over memory streams.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TranslatorAddOn.h"
#include "TranslatorCommon.h"

namespace TranslatorTest {

// A decoded image as the bitmap stream carried it.
struct Image
{
	status_t status = B_ERROR;
	uint32 width = 0;
	uint32 height = 0;
	uint32 colors = 0;
	uint32 rowBytes = 0;
	std::vector<uint8> rows; // rowBytes x height

	const uint8* Pixel(uint32 x, uint32 y) const { return rows.data() + y * rowBytes + x * 4; }
};

// One loaded add-on; unloads it when destroyed.
class AddOn
{
public:
	// Loads <build>/lib/vistel/translators/<name>.so.
	explicit AddOn(const std::string& name);
	~AddOn();

	bool IsLoaded() const { return fTranslator != nullptr; }
	const std::string& Error() const { return fError; }
	const vistel_translator& Info() const { return *fTranslator; }

	int32 Identify(const std::vector<uint8>& data, vistel_identity* identity,
	               uint32 wantedType = B_TRANSLATOR_BITMAP, int32 documentIndex = 0) const;
	// Decodes data into a bitmap stream and parses the result.
	Image Decode(const std::vector<uint8>& data, int32 documentIndex = 0,
	             int32* documentCount = nullptr, bool direct = true) const;
	// Encodes a B_RGB32/B_RGBA32 image into the given format.
	status_t Encode(const Image& image, uint32 type, std::vector<uint8>* output) const;

private:
	void* fHandle = nullptr;
	const vistel_translator* fTranslator = nullptr;
	std::string fError;
};

// Every add-on built into <build>/lib/vistel/translators, by file stem.
std::vector<std::string> BuiltAddOns();

std::vector<uint8> ReadFile(const std::string& path);
// Files of a folder (not recursive), sorted, full paths. A missing or empty
// folder is a test failure.
std::vector<std::string> ListFiles(const std::string& folder);
std::string TestData(const std::string& relative);

// A bitmap stream with the given header and rows.
std::vector<uint8> MakeBitmapStream(const Image& image);
// Parses a bitmap stream into an image (status B_OK when it is valid).
Image ParseBitmapStream(const std::vector<uint8>& stream);

} // namespace TranslatorTest
