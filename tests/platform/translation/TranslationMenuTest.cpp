// BTranslationUtils::AddTranslationItems: one "Save As" item per output
// format of every translator that writes bitmaps, with the translator and
// the type in its message.
#include "TranslationUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "TranslatorRoster.h"

namespace {

// Fills menus through AddTranslationItems and checks the items against the roster that supplied
// them. Each item's message carries a translator id and an output type, which is enough to look
// the format up again and compare its name with the label. The second test replaces the default
// message and field names with its own.
TEST(TranslationMenuTest, AddsAnItemForEachFormatABitmapCanBeWrittenIn)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	BMenu menu("Save As");
	ASSERT_EQ(BTranslationUtils::AddTranslationItems(&menu, B_TRANSLATOR_BITMAP), B_OK);
	std::set<std::string> labels;
	for (int32 i = 0; i < menu.CountItems(); i++) {
		BMenuItem* item = menu.ItemAt(i);
		labels.insert(item->Label());
		BMessage* message = item->Message();
		ASSERT_NE(message, nullptr);
		EXPECT_EQ(message->what, uint32(B_TRANSLATION_MENU));
		int32 translator = 0, type = 0;
		ASSERT_EQ(message->FindInt32("be:translator", &translator), B_OK);
		ASSERT_EQ(message->FindInt32("be:type", &type), B_OK);
		// The bitmap is the source here, so the interchange type itself must not be offered as a
		// format to save in.
		EXPECT_NE(uint32(type), uint32(B_TRANSLATOR_BITMAP));
		// The item names an output format of that very translator.
		const translation_format* formats = nullptr;
		int32 count = 0;
		ASSERT_EQ(roster->GetOutputFormats(translator, &formats, &count), B_OK);
		// Type and name must match in the same entry, so a label paired with another format's type
		// fails.
		bool found = false;
		for (int32 j = 0; j < count; j++)
			found = found || (formats[j].type == uint32(type) &&
			                  item->Label() == std::string(formats[j].name));
		EXPECT_TRUE(found) << item->Label();
	}
	for (const char* name : {"PNG image", "JPEG image", "BMP image"})
		EXPECT_EQ(labels.count(name), 1u) << name;
}

TEST(TranslationMenuTest, UsesTheModelAndTheFieldNamesGiven)
{
	BMenu menu("Export");
	BMessage model('expo');
	model.AddString("extra", "kept");
	ASSERT_EQ(BTranslationUtils::AddTranslationItems(&menu, B_TRANSLATOR_BITMAP, &model, "id",
	                                                 "format"),
	          B_OK);
	// Stops the test before ItemAt(0) is used on an empty menu.
	ASSERT_GT(menu.CountItems(), 0);
	BMessage* message = menu.ItemAt(0)->Message();
	EXPECT_EQ(message->what, uint32('expo'));
	const char* extra = nullptr;
	EXPECT_EQ(message->FindString("extra", &extra), B_OK);
	int32 value = 0;
	EXPECT_EQ(message->FindInt32("id", &value), B_OK);
	EXPECT_EQ(message->FindInt32("format", &value), B_OK);
	// The given names replace the default ones instead of being added beside them.
	EXPECT_NE(message->FindInt32("be:translator", &value), B_OK);
	EXPECT_EQ(BTranslationUtils::AddTranslationItems(nullptr, B_TRANSLATOR_BITMAP), B_BAD_VALUE);
}

} // namespace
