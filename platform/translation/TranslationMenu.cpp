// BTranslationUtils::AddTranslationItems: the "Save As" items of the
// installed translators. Kept in its own file so that programs that never
// build menus do not pull in the menu classes.
#include "TranslationUtils.h"

#include <new>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "TranslatorRoster.h"

namespace {

bool Reads(BTranslatorRoster* roster, translator_id id, uint32 fromType)
{
	const translation_format* formats = nullptr;
	int32 count = 0;
	if (roster->GetInputFormats(id, &formats, &count) != B_OK)
		return false;
	for (int32 i = 0; i < count; i++) {
		if (formats[i].type == fromType)
			return true;
	}
	return false;
}

} // namespace

status_t BTranslationUtils::AddTranslationItems(BMenu* menu, uint32 fromType, const BMessage* model,
                                                const char* idName, const char* typeName,
                                                BTranslatorRoster* roster)
{
	if (menu == nullptr)
		return B_BAD_VALUE;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	if (idName == nullptr || idName[0] == '\0')
		idName = "be:translator";
	if (typeName == nullptr || typeName[0] == '\0')
		typeName = "be:type";
	translator_id* ids = nullptr;
	int32 count = 0;
	status_t status = roster->GetAllTranslators(&ids, &count);
	if (status != B_OK)
		return status;
	for (int32 i = 0; i < count && status == B_OK; i++) {
		if (!Reads(roster, ids[i], fromType))
			continue;
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK)
			continue;
		for (int32 j = 0; j < formatCount; j++) {
			if (formats[j].type == fromType)
				continue;
			BMessage* message = model != nullptr ? new (std::nothrow) BMessage(*model)
			                                     : new (std::nothrow) BMessage(B_TRANSLATION_MENU);
			if (message == nullptr) {
				status = B_NO_MEMORY;
				break;
			}
			message->AddInt32(idName, ids[i]);
			message->AddInt32(typeName, int32(formats[j].type));
			// The item takes ownership of its message; the menu of the item.
			menu->AddItem(new BMenuItem(formats[j].name, message));
		}
	}
	delete[] ids;
	return status;
}
