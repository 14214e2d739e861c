// The shared helpers of the translator add-ons: interchange header coding,
// size checks and the row writer and reader.
#include "TranslatorCommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Translators {

namespace {

// Carries images between file formats and the bitmap interchange stream, a 32-byte big-endian
// header followed by rows. A decoder fills rows through BitmapWriter, and an encoder pulls them
// from BitmapReader; both need Begin() first, and the writer also needs Finish(). Each uses the
// stream's direct memory when offered and its own buffer otherwise. IdentifyCodec and
// TranslateCodec classify the source first, then describe it or run the codec's decode or encode
// hook. MemoryStream implements the same hook table over a vector.
void PutBig32(uint8* out, uint32 value)
{
	out[0] = uint8(value >> 24);
	out[1] = uint8(value >> 16);
	out[2] = uint8(value >> 8);
	out[3] = uint8(value);
}

uint32 GetBig32(const uint8* in)
{
	// Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
	// shifted into the sign bit.
	return (uint32(in[0]) << 24) | (uint32(in[1]) << 16) | (uint32(in[2]) << 8) | uint32(in[3]);
}

void PutFloat(uint8* out, float value)
{
	uint32 bits;
	// Copies the bit pattern instead of converting the value, so 1.0f goes out as 3F 80 00 00 and
	// GetFloat gets the identical float back.
	memcpy(&bits, &value, sizeof(bits));
	PutBig32(out, bits);
}

float GetFloat(const uint8* in)
{
	uint32 bits = GetBig32(in);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

// Whether a bound is a whole number small enough for the pixel limit.
bool IsWholeBound(float value)
{
	// The finite test turns away NaN and infinities, and the 2^29 cap keeps the later conversion
	// to int64 exact and in range.
	return std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= float(1 << 29);
}

} // namespace

uint32 BytesPerPixel(uint32 colors)
{
	switch (colors) {
		case kColorRGB32:
		case kColorRGBA32:
			return 4;
		case kColorRGB24:
			return 3;
		case kColorGray8:
		case kColorCMAP8:
			return 1;
		default:
			return 0;
	}
}

// Fuzz builds lower the limit so that the fuzzer spends its time on parsing
// rather than on filling legitimately huge, mostly empty images.
#ifdef VISTEL_FUZZ_PIXEL_LIMIT
constexpr uint64 kPixelLimit = VISTEL_FUZZ_PIXEL_LIMIT;
#else
constexpr uint64 kPixelLimit = B_TRANSLATOR_MAX_PIXELS;
#endif

status_t CheckImageSize(uint64 width, uint64 height)
{
	if (width == 0 || height == 0)
		return B_BAD_DATA;
	// Testing each side first keeps the product from wrapping: 2^32 x 2^32 would come out as 0 in
	// 64 bits and pass.
	if (width > kPixelLimit || height > kPixelLimit || width * height > kPixelLimit)
		return B_NO_MEMORY;
	return B_OK;
}

status_t ComputeLayout(uint64 width, uint64 height, uint32 bytesPerPixel,
		uint32* rowBytes, uint32* dataSize)
{
	status_t status = CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	if (bytesPerPixel == 0 || bytesPerPixel > 8)
		return B_BAD_VALUE;
	// Both factors are bounded by the pixel limit (2^28), so 64 bits hold
	// the products; the results must still fit the header's 32-bit fields.
	uint64 row = (width * bytesPerPixel + 3) & ~uint64(3);
	// The row is already padded here: 5 pixels of 3 bytes are 15 bytes, rounded up to 16, so 10
	// rows take 160. Both outputs stay untouched on failure.
	uint64 total = row * height;
	if (row > UINT32_MAX || total > UINT32_MAX)
		return B_NO_MEMORY;
	*rowBytes = uint32(row);
	*dataSize = uint32(total);
	return B_OK;
}

status_t MakeHeader(uint32 width, uint32 height, uint32 colors, BitmapHeader* header)
{
	uint32 bytesPerPixel = BytesPerPixel(colors);
	if (bytesPerPixel == 0)
		return B_BAD_VALUE;
	// Built in a local, so the caller's header changes only on success.
	BitmapHeader result;
	status_t status = ComputeLayout(width, height, bytesPerPixel, &result.rowBytes,
			&result.dataSize);
	if (status != B_OK)
		return status;
	result.left = 0;
	result.top = 0;
	// Bounds are inclusive: a width of 640 gives right = 639, and Width() adds the 1 back.
	result.right = float(width) - 1;
	result.bottom = float(height) - 1;
	result.colors = colors;
	*header = result;
	return B_OK;
}

void EncodeHeader(const BitmapHeader& header, uint8 out[kBitmapHeaderSize])
{
	PutBig32(out, B_TRANSLATOR_BITMAP);
	PutFloat(out + 4, header.left);
	PutFloat(out + 8, header.top);
	PutFloat(out + 12, header.right);
	PutFloat(out + 16, header.bottom);
	PutBig32(out + 20, header.rowBytes);
	PutBig32(out + 24, header.colors);
	PutBig32(out + 28, header.dataSize);
}

// Guards what the reader later relies on: rows long enough for their pixels, and a data size that
// matches them.
status_t ValidateHeader(const BitmapHeader& header)
{
	if (!IsWholeBound(header.left) || !IsWholeBound(header.top) || !IsWholeBound(header.right)
			|| !IsWholeBound(header.bottom))
		return B_BAD_DATA;
	if (header.right < header.left || header.bottom < header.top)
		return B_BAD_DATA;
	// Subtracts as int64 because the bounds may be negative: left -2 and right 1 make 4 columns.
	// Equal bounds mean one pixel.
	uint64 width = uint64(int64(header.right) - int64(header.left) + 1);
	uint64 height = uint64(int64(header.bottom) - int64(header.top) + 1);
	status_t status = CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	uint32 bytesPerPixel = BytesPerPixel(header.colors);
	if (bytesPerPixel == 0)
		return B_BAD_DATA;
	// Only a minimum is required, so a stream whose rows have extra padding, or none, is accepted
	// as well as what ComputeLayout produces.
	if (uint64(header.rowBytes) < width * bytesPerPixel)
		return B_BAD_DATA;
	// Multiplied in 64 bits, since a 32-bit product could wrap round to a matching dataSize.
	if (uint64(header.rowBytes) * height != header.dataSize)
		return B_BAD_DATA;
	return B_OK;
}

status_t DecodeHeader(const uint8 in[kBitmapHeaderSize], BitmapHeader* header)
{
	// The magic is tested before anything else, so that foreign data gives B_NO_TRANSLATOR and not
	// a complaint about its fields.
	if (GetBig32(in) != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	BitmapHeader result;
	result.left = GetFloat(in + 4);
	result.top = GetFloat(in + 8);
	result.right = GetFloat(in + 12);
	result.bottom = GetFloat(in + 16);
	result.rowBytes = GetBig32(in + 20);
	result.colors = GetBig32(in + 24);
	result.dataSize = GetBig32(in + 28);
	status_t status = ValidateHeader(result);
	if (status != B_OK)
		return status;
	*header = result;
	return B_OK;
}

// #pragma mark - Stream

int64 Stream::Read(void* buffer, size_t size)
{
	uint8* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		int64 count = fStream->read(fStream->cookie, bytes + done, size - done);
		// An error after some bytes is reported as a short count. ReadExact then returns
		// B_BAD_DATA, not the stream's own status.
		if (count < 0)
			return done > 0 ? int64(done) : count;
		if (count == 0)
			break;
		done += size_t(count);
	}
	return int64(done);
}

status_t Stream::ReadExact(void* buffer, size_t size)
{
	int64 count = Read(buffer, size);
	if (count < 0)
		return status_t(count);
	return size_t(count) == size ? B_OK : B_BAD_DATA;
}

status_t Stream::WriteAll(const void* buffer, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		int64 count = fStream->write(fStream->cookie, bytes + done, size - done);
		if (count < 0)
			return status_t(count);
		// A write that takes nothing counts as a failure; going on would loop forever.
		if (count == 0)
			return B_IO_ERROR;
		done += size_t(count);
	}
	return B_OK;
}

int64 Stream::Seek(int64 offset, int whence)
{
	return fStream->seek(fStream->cookie, offset, whence);
}

int64 Stream::Position()
{
	return fStream->position(fStream->cookie);
}

int64 Stream::Size()
{
	// A missing size hook yields a negative status, which BitmapReader::Begin takes as "size
	// unknown".
	return fStream->size != nullptr ? fStream->size(fStream->cookie) : int64(B_NOT_SUPPORTED);
}

void* Stream::Direct(int64 offset, size_t size)
{
	if (fStream->direct == nullptr)
		return nullptr;
	return fStream->direct(fStream->cookie, offset, size);
}

int64 Peek(vistel_stream* stream, void* buffer, size_t size)
{
	Stream wrapped(stream);
	int64 start = wrapped.Position();
	if (start < 0)
		return start;
	// A failed read is not returned at once, because the position has to be restored first; a
	// failed restore takes precedence over the count.
	int64 count = wrapped.Read(buffer, size);
	int64 back = wrapped.Seek(start, SEEK_SET);
	if (back < 0)
		return back;
	return count;
}

// #pragma mark - BitmapWriter

status_t BitmapWriter::Begin(uint32 width, uint32 height, uint32 colors)
{
	status_t status = MakeHeader(width, height, colors, &fHeader);
	if (status != B_OK)
		return status;
	uint8 encoded[kBitmapHeaderSize];
	EncodeHeader(fHeader, encoded);
	status = fStream.WriteAll(encoded, sizeof(encoded));
	if (status != B_OK)
		return status;
	// Taken after the header is written, so the rows are placed correctly even if the destination
	// did not start at 0.
	fDataStart = fStream.Position();
	if (fDataStart < 0)
		return status_t(fDataStart);
	// Direct memory is used as it comes, while the fallback buffer starts zeroed. A decoder that
	// may leave rows unwritten has to clear them itself, for instance with ClearRowsFrom().
	fRows = static_cast<uint8*>(fStream.Direct(fDataStart, fHeader.dataSize));
	if (fRows != nullptr)
		return B_OK;
	try {
		fBuffer.assign(fHeader.dataSize, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	fRows = fBuffer.data();
	return B_OK;
}

void BitmapWriter::ClearRowsFrom(uint32 first)
{
	uint32 height = Height();
	if (fRows == nullptr || first >= height)
		return;
	memset(Row(first), 0, size_t(height - first) * fHeader.rowBytes);
}

status_t BitmapWriter::Finish()
{
	// fRows is set only once Begin() has row memory, so this catches a Finish() without a
	// successful Begin().
	if (fRows == nullptr)
		return B_NO_INIT;
	if (!fBuffer.empty())
		return fStream.WriteAll(fBuffer.data(), fBuffer.size());
	// Filling direct memory does not move the stream, so it is moved past the pixels here, as a
	// buffered write would leave it.
	int64 end = fStream.Seek(fDataStart + int64(fHeader.dataSize), SEEK_SET);
	return end < 0 ? status_t(end) : B_OK;
}

// #pragma mark - BitmapReader

status_t BitmapReader::Begin()
{
	uint8 encoded[kBitmapHeaderSize];
	status_t status = fStream.ReadExact(encoded, sizeof(encoded));
	// Any failure to get 32 bytes, a read error included, is reported as "not this format".
	if (status != B_OK)
		return B_NO_TRANSLATOR;
	status = DecodeHeader(encoded, &fHeader);
	if (status != B_OK)
		return status;
	// Indexed rows carry no palette in the stream: nothing to encode them by.
	if (fHeader.colors == kColorCMAP8)
		return B_NOT_SUPPORTED;
	fDataStart = fStream.Position();
	if (fDataStart < 0)
		return status_t(fDataStart);
	int64 size = fStream.Size();
	// Checked before asking for direct memory, because a direct hook may grow the stream:
	// MemoryStream's would turn a truncated image into zero-filled rows.
	if (size >= 0 && size - fDataStart < int64(fHeader.dataSize))
		return B_BAD_DATA;
	fDirect = static_cast<const uint8*>(fStream.Direct(fDataStart, fHeader.dataSize));
	if (fDirect == nullptr) {
		try {
			fRowBuffer.resize(fHeader.rowBytes);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
	}
	// A first answer from the colour space alone; ScanAlpha() replaces it with what the pixels
	// hold.
	fHasAlpha = fHeader.colors == kColorRGBA32;
	fNextRow = 0;
	return B_OK;
}

// Hands out the next raw row, padding included. A buffered row is valid only until the next call,
// which overwrites it. The row number advances only on success.
status_t BitmapReader::FetchRow(const uint8** row)
{
	if (fNextRow >= Height())
		return B_BAD_INDEX;
	if (fDirect != nullptr) {
		*row = fDirect + size_t(fNextRow) * fHeader.rowBytes;
	} else {
		status_t status = fStream.ReadExact(fRowBuffer.data(), fRowBuffer.size());
		if (status != B_OK)
			return status;
		*row = fRowBuffer.data();
	}
	fNextRow++;
	return B_OK;
}

status_t BitmapReader::ReadRowRGBA(uint8* rgba)
{
	const uint8* row;
	status_t status = FetchRow(&row);
	if (status != B_OK)
		return status;
	uint32 width = Width();
	for (uint32 x = 0; x < width; x++, rgba += 4) {
		switch (fHeader.colors) {
			case kColorRGB32:
			case kColorRGBA32: {
				const uint8* pixel = row + size_t(x) * 4;
				rgba[0] = pixel[2];
				rgba[1] = pixel[1];
				rgba[2] = pixel[0];
				// The fourth byte of kColorRGB32 is not used as alpha, so such pixels come out
				// opaque whatever it holds.
				rgba[3] = fHeader.colors == kColorRGBA32 ? pixel[3] : 255;
				break;
			}
			case kColorRGB24: {
				const uint8* pixel = row + size_t(x) * 3;
				rgba[0] = pixel[2];
				rgba[1] = pixel[1];
				rgba[2] = pixel[0];
				rgba[3] = 255;
				break;
			}
			// Only kColorGray8 gets here: Begin() refuses kColorCMAP8, and header validation the
			// codes BytesPerPixel does not know.
			default:
				rgba[0] = rgba[1] = rgba[2] = row[x];
				rgba[3] = 255;
				break;
		}
	}
	return B_OK;
}

status_t BitmapReader::Rewind()
{
	fNextRow = 0;
	// Direct rows are addressed by number, so the stream needs no seek.
	if (fDirect != nullptr)
		return B_OK;
	int64 position = fStream.Seek(fDataStart, SEEK_SET);
	return position < 0 ? status_t(position) : B_OK;
}

// Stops at the first alpha byte other than 255, then rewinds so that the encoder starts at row 0
// again. Call it before reading rows, since it loses the current place.
status_t BitmapReader::ScanAlpha()
{
	fHasAlpha = false;
	if (fHeader.colors != kColorRGBA32)
		return B_OK;
	status_t status = Rewind();
	for (uint32 y = 0; status == B_OK && y < Height() && !fHasAlpha; y++) {
		const uint8* row;
		status = FetchRow(&row);
		for (uint32 x = 0; status == B_OK && x < Width(); x++) {
			if (row[size_t(x) * 4 + 3] != 255) {
				fHasAlpha = true;
				break;
			}
		}
	}
	if (status != B_OK)
		return status;
	return Rewind();
}

status_t IdentifyBitmapStream(vistel_stream* source, BitmapHeader* header)
{
	uint8 encoded[kBitmapHeaderSize];
	if (Peek(source, encoded, sizeof(encoded)) != int64(sizeof(encoded)))
		return B_NO_TRANSLATOR;
	return DecodeHeader(encoded, header);
}

void FillIdentity(vistel_identity* identity, const vistel_format& format)
{
	identity->type = format.type;
	identity->group = format.group;
	identity->quality = format.quality;
	identity->capability = format.capability;
	// snprintf cuts a name that is too long and still terminates it.
	snprintf(identity->name, sizeof(identity->name), "%s", format.name);
	snprintf(identity->MIME, sizeof(identity->MIME), "%s", format.MIME);
}

vistel_format BitmapFormat(float quality, float capability)
{
	return vistel_format{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, quality, capability,
		B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME};
}

void RGBAToBGRA(const uint8* rgba, uint8* bgra, uint32 width)
{
	for (uint32 x = 0; x < width; x++, rgba += 4, bgra += 4) {
		// Red is saved first so that a row can be converted in place: with rgba equal to bgra, the
		// next line overwrites it.
		uint8 red = rgba[0];
		bgra[0] = rgba[2];
		bgra[1] = rgba[1];
		bgra[2] = red;
		bgra[3] = rgba[3];
	}
}

// #pragma mark - Codec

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
	// identify may have moved the stream; both the bitmap check below and the caller's later
	// decode or encode need it back at the start.
	if (Stream(source).Seek(start, SEEK_SET) < 0)
		return B_IO_ERROR;
	// Errors count as native too. An image over the pixel limit thus reports B_NO_MEMORY instead
	// of being tried as a bitmap.
	if (status != B_NO_TRANSLATOR) {
		*isNative = true;
		return status;
	}
	*isNative = false;
	if (codec.encode == nullptr)
		return B_NO_TRANSLATOR;
	return IdentifyBitmapStream(source, &header);
}

} // namespace

int32_t IdentifyCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
		vistel_identity* identity, uint32_t wantedType)
{
	bool isNative = false;
	status_t status = ClassifySource(codec, source, extension, &isNative);
	if (status != B_OK)
		return status;
	if (isNative) {
		// The identity describes the source, but wantedType names the output, so a native source
		// is matched against the bitmap type and a bitmap source against the native one.
		if (!Wants(wantedType, B_TRANSLATOR_BITMAP))
			return B_NO_TRANSLATOR;
		FillIdentity(identity, codec.native);
	} else {
		if (!Wants(wantedType, codec.native.type))
			return B_NO_TRANSLATOR;
		FillIdentity(identity, codec.bitmap);
	}
	return B_OK;
}

int32_t TranslateCodec(const Codec& codec, vistel_stream* source, vistel_extension* extension,
		uint32_t wantedType, vistel_stream* destination)
{
	bool isNative = false;
	status_t status = ClassifySource(codec, source, extension, &isNative);
	if (status != B_OK)
		return status;
	if (isNative) {
		if (!Wants(wantedType, B_TRANSLATOR_BITMAP))
			return B_NO_TRANSLATOR;
		return codec.decode(source, extension, destination);
	}
	if (!Wants(wantedType, codec.native.type))
		return B_NO_TRANSLATOR;
	// Classifying only peeked at the header, so the reader reads it again and encode receives it
	// at the first row.
	BitmapReader reader(source);
	status = reader.Begin();
	if (status != B_OK)
		return status;
	return codec.encode(reader, destination);
}

// #pragma mark - MemoryStream

MemoryStream::MemoryStream() : MemoryStream(std::vector<uint8>()) {}

MemoryStream::MemoryStream(std::vector<uint8> data) : fData(std::move(data))
{
	// The cookie is this object's address, so the object must stay where it is while its stream is
	// in use.
	fStream = vistel_stream{this, ReadHook, WriteHook, SeekHook, PositionHook, SizeHook,
		DirectHook};
}

int64_t MemoryStream::ReadHook(void* cookie, void* buffer, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	// The position may lie past the end after a seek; without this test the subtraction below
	// would wrap.
	if (self->fPosition >= self->fData.size())
		return 0;
	size_t count = std::min(size, self->fData.size() - self->fPosition);
	memcpy(buffer, self->fData.data() + self->fPosition, count);
	self->fPosition += count;
	return int64_t(count);
}

int64_t MemoryStream::WriteHook(void* cookie, const void* buffer, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	try {
		// Overwrites in place and grows only past the end. With 4 bytes held and the position at
		// 6, writing 2 gives 8 bytes, with bytes 4 and 5 zero.
		if (self->fPosition + size > self->fData.size())
			self->fData.resize(self->fPosition + size);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (size > 0)
		memcpy(self->fData.data() + self->fPosition, buffer, size);
	self->fPosition += size;
	return int64_t(size);
}

int64_t MemoryStream::SeekHook(void* cookie, int64_t offset, int whence)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	int64_t base = whence == SEEK_SET ? 0
		: whence == SEEK_CUR ? int64_t(self->fPosition) : int64_t(self->fData.size());
	if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
		return B_BAD_VALUE;
	// Keeps the target between 0 and INT64_MAX without overflowing: from base 10, offset -10 is
	// accepted and -11 refused. Going past the end is allowed.
	if (offset < -base || offset > INT64_MAX - base)
		return B_BAD_VALUE;
	self->fPosition = size_t(base + offset);
	return int64_t(self->fPosition);
}

int64_t MemoryStream::PositionHook(void* cookie)
{
	return int64_t(static_cast<MemoryStream*>(cookie)->fPosition);
}

int64_t MemoryStream::SizeHook(void* cookie)
{
	return int64_t(static_cast<MemoryStream*>(cookie)->fData.size());
}

void* MemoryStream::DirectHook(void* cookie, int64_t offset, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	if (!self->fDirectEnabled || offset < 0)
		return nullptr;
	try {
		// Grows the data to cover the range, which can move the vector's storage: pointers handed
		// out earlier are then stale, as they are after a write that grows it.
		if (size_t(offset) + size > self->fData.size())
			self->fData.resize(size_t(offset) + size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	return self->fData.data() + offset;
}

} // namespace Translators
