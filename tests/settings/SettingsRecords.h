// Two complete settings records for the tests that check the file after a
// save in another process: each is recognisable as a whole, so a file that
// mixes them or stops part way shows.
#pragma once

#include <Message.h>

#include <string>

#include "VistelSettings.h"

namespace SettingsTest {

struct Record
{
	int32 marker;
	bool shrink, zoom, bilinear, caption;
	int32 delay, option;
	float zoomFactor, dpi, width, height;
	char payloadChar;
	size_t payloadSize; // records of different sizes: a cut-off write shows
};

inline const Record kRecords[2] = {
        {0, true, false, true, false, 45, 2, 1.5f, 150.0f, 20.25f, 30.5f, 'a', 48 * 1024},
        {1, false, true, false, true, 200, 4, 0.25f, 300.0f, 7.0f, 9.75f, 'b', 96 * 1024},
};

inline std::string Payload(const Record& record)
{
	return std::string(record.payloadSize, record.payloadChar);
}

inline void Apply(VistelSettings& settings, const Record& record)
{
	settings.SetInt32("Record", record.marker);
	settings.SetBool("ShrinkToBounds", record.shrink);
	settings.SetBool("ZoomToBounds", record.zoom);
	settings.SetInt32("SlideShowDelay", record.delay);
	settings.SetBool("ScaleBilinear", record.bilinear);
	settings.SetBool("ShowCaption", record.caption);
	settings.SetInt32("PO:Option", record.option);
	settings.SetFloat("PO:ZoomFactor", record.zoomFactor);
	settings.SetFloat("PO:DPI", record.dpi);
	settings.SetFloat("PO:Width", record.width);
	settings.SetFloat("PO:Height", record.height);
	settings.SetString("Payload", Payload(record).c_str());
}

// Whether message holds exactly the record (every field, nothing else).
inline bool Holds(const BMessage& message, const Record& record)
{
	bool flag = false;
	int32 number = 0;
	float real = 0;
	const char* text = nullptr;
	auto boolIs = [&](const char* name, bool value) {
		return message.FindBool(name, &flag) == B_OK && flag == value;
	};
	auto intIs = [&](const char* name, int32 value) {
		return message.FindInt32(name, &number) == B_OK && number == value;
	};
	auto floatIs = [&](const char* name, float value) {
		return message.FindFloat(name, &real) == B_OK && real == value;
	};
	return message.what == 0 && message.CountNames(B_ANY_TYPE) == 12 &&
	       intIs("Record", record.marker) && boolIs("ShrinkToBounds", record.shrink) &&
	       boolIs("ZoomToBounds", record.zoom) && intIs("SlideShowDelay", record.delay) &&
	       boolIs("ScaleBilinear", record.bilinear) && boolIs("ShowCaption", record.caption) &&
	       intIs("PO:Option", record.option) && floatIs("PO:ZoomFactor", record.zoomFactor) &&
	       floatIs("PO:DPI", record.dpi) && floatIs("PO:Width", record.width) &&
	       floatIs("PO:Height", record.height) && message.FindString("Payload", &text) == B_OK &&
	       Payload(record) == text;
}

} // namespace SettingsTest
