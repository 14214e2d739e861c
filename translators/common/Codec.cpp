// The identify and translate entry points of a one-format translator,
// from its codec's hooks.
#include "TranslatorCommon.h"

#include <cstdio>

namespace Translators {

void FillIdentity(vistel_identity* identity, const vistel_format& format)
{
	identity->type = format.type;
	identity->group = format.group;
	identity->quality = format.quality;
	identity->capability = format.capability;
	snprintf(identity->name, sizeof(identity->name), "%s", format.name);
	snprintf(identity->MIME, sizeof(identity->MIME), "%s", format.MIME);
}

vistel_format BitmapFormat(float quality, float capability)
{
	return vistel_format{
	        B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP,           quality,
	        capability,          B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME};
}

namespace {

bool Wants(uint32 wantedType, uint32 type)
{
	return wantedType == B_TRANSLATOR_ANY_TYPE || wantedType == type;
}

// Which side a source is on: the native format, a bitmap stream, or neither.
status_t ClassifySource(const Codec& codec, vistel_stream* source, vistel_extension* extension,
                        bool* isNative)
{
	BitmapHeader header;
	int64 start = Stream(source).Position();
	if (start < 0)
		return status_t(start);
	status_t status = codec.identify(source, extension);
	if (Stream(source).Seek(start, SEEK_SET) < 0)
		return B_IO_ERROR;
	if (status != B_NO_TRANSLATOR) {
		*isNative = true;
		return status;
	}
	*isNative = false;
	if (codec.encode == nullptr)
		return B_NO_TRANSLATOR;
	return IdentifyBitmapStream(source, &header);
}

// Classifies the source and checks that what it would become (a bitmap
// from the native format, the native format from a bitmap) is wanted.
status_t Route(const Codec& codec, vistel_stream* source, vistel_extension* extension,
               uint32_t wantedType, bool* isNative)
{
	status_t status = ClassifySource(codec, source, extension, isNative);
	if (status != B_OK)
		return status;
	return Wants(wantedType, *isNative ? B_TRANSLATOR_BITMAP : codec.native.type) ? B_OK
	                                                                              : B_NO_TRANSLATOR;
}

} // namespace

int32_t IdentifyCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
                      vistel_identity* identity, uint32_t wantedType)
{
	bool isNative = false;
	status_t status = Route(codec, source, extension, wantedType, &isNative);
	if (status != B_OK)
		return status;
	FillIdentity(identity, isNative ? codec.native : codec.bitmap);
	return B_OK;
}

int32_t TranslateCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
                       uint32_t wantedType, vistel_stream* destination)
{
	bool isNative = false;
	status_t status = Route(codec, source, extension, wantedType, &isNative);
	if (status != B_OK)
		return status;
	if (isNative)
		return codec.decode(source, extension, destination);
	BitmapReader reader(source);
	status = reader.Begin();
	if (status != B_OK)
		return status;
	return codec.encode(reader, destination);
}

} // namespace Translators
