// Reads WebP files with libwebp. Still images decode straight into the
// output rows; animations are composed there frame by frame from the
// demuxer's frames (blending and disposal as the container defines them),
// starting at the last key frame, so no canvas exists besides the output.
#include "WebPCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace WebPCodec {

namespace {

using Translators::BitmapWriter;
using Translators::Stream;

constexpr size_t kRiffHeaderSize = 12;

uint32 GetLittle32(const uint8* in)
{
	return uint32(in[0]) | (uint32(in[1]) << 8) | (uint32(in[2]) << 16) | (uint32(in[3]) << 24);
}

bool IsRiffWebP(const uint8* header)
{
	return memcmp(header, "RIFF", 4) == 0 && memcmp(header + 8, "WEBP", 4) == 0;
}

status_t StatusFor(VP8StatusCode code)
{
	switch (code) {
	case VP8_STATUS_OK:
		return B_OK;
	case VP8_STATUS_OUT_OF_MEMORY:
		return B_NO_MEMORY;
	case VP8_STATUS_UNSUPPORTED_FEATURE:
		return B_NOT_SUPPORTED;
	default:
		return B_BAD_DATA;
	}
}

// Reads the file as far as its RIFF header says it goes (a shorter file is
// kept as it is; the decoder reports it), refusing sizes above the cap. The
// buffer grows with the bytes that really arrive, so a header that claims
// a huge size costs nothing.
status_t ReadFile(Stream& stream, std::vector<uint8>* data)
{
	constexpr size_t kChunkSize = size_t(1) << 20;
	uint8 header[kRiffHeaderSize];
	if (stream.ReadExact(header, sizeof(header)) != B_OK || !IsRiffWebP(header))
		return B_NO_TRANSLATOR;
	uint64 total = uint64(GetLittle32(header + 4)) + 8;
	if (total > kMaxFileSize)
		return B_NO_MEMORY;
	if (total < kRiffHeaderSize)
		return B_BAD_DATA;
	try {
		data->assign(header, header + sizeof(header));
		while (data->size() < total) {
			size_t done = data->size();
			size_t chunk = size_t(std::min<uint64>(kChunkSize, total - done));
			data->resize(done + chunk);
			int64 count = stream.Read(data->data() + done, chunk);
			if (count < 0)
				return status_t(count);
			data->resize(done + size_t(count));
			if (size_t(count) < chunk)
				break;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// The pixel limit, and the lower one where libwebp needs a second copy.
status_t CheckSize(uint32 width, uint32 height, bool needsCopy)
{
	status_t status = Translators::CheckImageSize(width, height);
	if (status == B_OK && needsCopy && uint64(width) * height > kMaxLosslessPixels)
		return B_NO_MEMORY;
	return status;
}

bool NeedsCopy(const WebPBitstreamFeatures& features)
{
	return features.has_animation || features.format == 2;
}

// Decodes one bitstream into rows of BGRA memory with the given stride.
status_t DecodeInto(const uint8* data, size_t size, uint8* rows, uint32 stride, uint32 width,
                    uint32 height)
{
	WebPDecoderConfig config;
	if (!WebPInitDecoderConfig(&config))
		return B_ERROR;
	config.output.colorspace = MODE_BGRA;
	config.output.is_external_memory = 1;
	config.output.u.RGBA.rgba = rows;
	config.output.u.RGBA.stride = int(stride);
	config.output.u.RGBA.size = size_t(stride) * (height - 1) + size_t(width) * 4;
	VP8StatusCode code = WebPDecode(data, size, &config);
	WebPFreeDecBuffer(&config.output);
	return StatusFor(code);
}

status_t DecodeStill(const std::vector<uint8>& data, const WebPBitstreamFeatures& features,
                     vistel_stream* destination)
{
	status_t status =
	        CheckSize(uint32(features.width), uint32(features.height), NeedsCopy(features));
	if (status != B_OK)
		return status;
	BitmapWriter writer(destination);
	status =
	        writer.Begin(uint32(features.width), uint32(features.height),
	                     features.has_alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	status = DecodeInto(data.data(), data.size(), writer.Row(0), writer.RowBytes(), writer.Width(),
	                    writer.Height());
	if (status != B_OK)
		return status;
	// A lossless image that says it has no alpha can still decode pixels
	// that are not opaque (a palette index past the palette): opaque rows
	// carry 255 there.
	if (!features.has_alpha) {
		for (uint32 y = 0; y < writer.Height(); y++) {
			uint8* pixel = writer.Row(y);
			for (uint32 x = 0; x < writer.Width(); x++, pixel += 4)
				pixel[3] = 255;
		}
	}
	return writer.Finish();
}

// #pragma mark - Animation

struct DemuxDeleter
{
	void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using DemuxHandle = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// One frame of an animation as the demuxer describes it.
struct Frame
{
	uint32 left = 0;
	uint32 top = 0;
	uint32 width = 0;
	uint32 height = 0;
	bool hasAlpha = false;
	bool blend = false;
	bool disposeToBackground = false;
	bool keyFrame = false;
	// The frame's bitstream inside the file's data.
	const uint8* bytes = nullptr;
	size_t size = 0;
};

// Composes an animation's frames into the output rows. Lives on the
// translating thread; borrows the demuxer (and the file's data it points
// into) and the writer, owns the buffer a blended frame is decoded into.
class Animation
{
public:
	explicit Animation(WebPDemuxer* demux) : fDemux(demux) {}

	status_t Describe(int32 page);
	bool MayBeTransparent() const;
	uint32 CanvasWidth() const { return fWidth; }
	uint32 CanvasHeight() const { return fHeight; }
	status_t Compose(BitmapWriter& writer, bool alpha);

private:
	bool IsFull(const Frame& frame) const
	{
		return frame.left == 0 && frame.top == 0 && frame.width == fWidth &&
		       frame.height == fHeight;
	}
	void Clear(BitmapWriter& writer, const Frame& frame, bool alpha);
	status_t Draw(BitmapWriter& writer, size_t index);
	void Blend(BitmapWriter& writer, const Frame& frame, const Frame* disposed);

	WebPDemuxer* fDemux;
	uint32 fWidth = 0;
	uint32 fHeight = 0;
	std::vector<Frame> fFrames; // frames 1 to the page
	size_t fFirst = 0;          // the key frame composing starts from
	std::vector<uint8> fBuffer;
};

// Reads the places of frames 1..page and picks the last key frame: one that
// needs nothing from the frames before it (as libwebp's animation decoder
// decides, so that the composed pixels agree with it).
status_t Animation::Describe(int32 page)
{
	fWidth = WebPDemuxGetI(fDemux, WEBP_FF_CANVAS_WIDTH);
	fHeight = WebPDemuxGetI(fDemux, WEBP_FF_CANVAS_HEIGHT);
	WebPIterator iterator;
	if (!WebPDemuxGetFrame(fDemux, 1, &iterator))
		return B_BAD_DATA;
	status_t status = B_OK;
	for (int32 number = 1; number <= page; number++) {
		Frame frame;
		frame.left = uint32(iterator.x_offset);
		frame.top = uint32(iterator.y_offset);
		frame.width = uint32(iterator.width);
		frame.height = uint32(iterator.height);
		frame.hasAlpha = iterator.has_alpha != 0;
		frame.blend = iterator.blend_method == WEBP_MUX_BLEND;
		frame.disposeToBackground = iterator.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND;
		frame.bytes = iterator.fragment.bytes;
		frame.size = iterator.fragment.size;
		if (uint64(frame.left) + frame.width > fWidth ||
		    uint64(frame.top) + frame.height > fHeight || frame.width == 0 || frame.height == 0) {
			status = B_BAD_DATA;
			break;
		}
		if (fFrames.empty()) {
			frame.keyFrame = true;
		} else {
			const Frame& previous = fFrames.back();
			frame.keyFrame =
			        ((!frame.hasAlpha || !frame.blend) && IsFull(frame)) ||
			        (previous.disposeToBackground && (IsFull(previous) || previous.keyFrame));
		}
		if (frame.keyFrame)
			fFirst = fFrames.size();
		fFrames.push_back(frame);
		if (number < page && !WebPDemuxNextFrame(&iterator)) {
			status = B_BAD_DATA;
			break;
		}
	}
	WebPDemuxReleaseIterator(&iterator);
	return status;
}

// Whether the composed page can hold pixels that are not fully opaque
// (blending onto opaque pixels keeps them opaque).
bool Animation::MayBeTransparent() const
{
	const Frame& first = fFrames[fFirst];
	if (!IsFull(first) || first.hasAlpha)
		return true;
	for (size_t i = fFirst + 1; i < fFrames.size(); i++) {
		if (fFrames[i - 1].disposeToBackground || (fFrames[i].hasAlpha && !fFrames[i].blend))
			return true;
	}
	return false;
}

void Animation::Clear(BitmapWriter& writer, const Frame& frame, bool alpha)
{
	for (uint32 y = frame.top; y < frame.top + frame.height; y++) {
		uint8* pixel = writer.Row(y) + size_t(frame.left) * 4;
		for (uint32 x = 0; x < frame.width; x++, pixel += 4) {
			pixel[0] = pixel[1] = pixel[2] = 0;
			pixel[3] = alpha ? 0 : 255;
		}
	}
}

// Non-premultiplied "source over" in the integer form libwebp uses, so that
// the results match its animation decoder exactly (it, too, takes opaque
// source pixels as they are).
void BlendPixel(const uint8* source, uint8* target)
{
	uint32 sourceAlpha = source[3];
	if (sourceAlpha == 255) {
		memcpy(target, source, 4);
		return;
	}
	if (sourceAlpha == 0)
		return;
	uint32 targetFactor = (uint32(target[3]) * (256 - sourceAlpha)) >> 8;
	uint32 alpha = sourceAlpha + targetFactor;
	uint32 scale = (uint32(1) << 24) / alpha;
	for (int channel = 0; channel < 3; channel++) {
		uint32 unscaled =
		        uint32(source[channel]) * sourceAlpha + uint32(target[channel]) * targetFactor;
		target[channel] = uint8((unscaled * scale) >> 24);
	}
	target[3] = uint8(alpha);
}

bool Contains(const Frame* frame, uint32 x, uint32 y)
{
	return frame != nullptr && x >= frame->left && x - frame->left < frame->width &&
	       y >= frame->top && y - frame->top < frame->height;
}

// Blends the decoded frame onto the canvas, except where the previous frame
// was just disposed of: those pixels are taken as decoded.
void Animation::Blend(BitmapWriter& writer, const Frame& frame, const Frame* disposed)
{
	for (uint32 y = 0; y < frame.height; y++) {
		const uint8* source = fBuffer.data() + size_t(y) * frame.width * 4;
		uint8* target = writer.Row(frame.top + y) + size_t(frame.left) * 4;
		for (uint32 x = 0; x < frame.width; x++, source += 4, target += 4) {
			if (Contains(disposed, frame.left + x, frame.top + y))
				memcpy(target, source, 4);
			else
				BlendPixel(source, target);
		}
	}
}

// Decodes frame index (0-based) onto the canvas: straight into the rows
// unless it has to be blended with what lies there (decided by the blend
// flag, not the alpha hint, because the pixels decide the blending).
status_t Animation::Draw(BitmapWriter& writer, size_t index)
{
	const Frame& frame = fFrames[index];
	if (frame.keyFrame || !frame.blend) {
		return DecodeInto(frame.bytes, frame.size, writer.Row(frame.top) + size_t(frame.left) * 4,
		                  writer.RowBytes(), frame.width, frame.height);
	}
	try {
		fBuffer.resize(size_t(frame.width) * frame.height * 4);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	status_t status = DecodeInto(frame.bytes, frame.size, fBuffer.data(), frame.width * 4,
	                             frame.width, frame.height);
	if (status != B_OK)
		return status;
	const Frame& previous = fFrames[index - 1];
	Blend(writer, frame, previous.disposeToBackground ? &previous : nullptr);
	return B_OK;
}

status_t Animation::Compose(BitmapWriter& writer, bool alpha)
{
	Clear(writer, Frame{0, 0, fWidth, fHeight}, alpha);
	for (size_t i = fFirst; i < fFrames.size(); i++) {
		if (i > fFirst && fFrames[i - 1].disposeToBackground)
			Clear(writer, fFrames[i - 1], alpha);
		status_t status = Draw(writer, i);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

status_t DecodeAnimation(const std::vector<uint8>& data, int32 page, vistel_extension* extension,
                         vistel_stream* destination)
{
	WebPData webpData = {data.data(), data.size()};
	DemuxHandle demux(WebPDemux(&webpData));
	if (demux == nullptr)
		return B_BAD_DATA;
	status_t status = CheckSize(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH),
	                            WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT), true);
	if (status != B_OK)
		return status;
	int32 count = int32(
	        std::min<uint32>(WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT), uint32(kMaxFrames)));
	if (count == 0)
		return B_BAD_DATA;
	if (extension != nullptr)
		extension->documentCount = count;
	if (page > count)
		return B_BAD_INDEX;
	Animation animation(demux.get());
	status = animation.Describe(page);
	if (status != B_OK)
		return status;
	bool alpha = animation.MayBeTransparent();
	BitmapWriter writer(destination);
	status = writer.Begin(animation.CanvasWidth(), animation.CanvasHeight(),
	                      alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	status = animation.Compose(writer, alpha);
	if (status != B_OK)
		return status;
	return writer.Finish();
}

} // namespace

status_t Identify(vistel_stream* source, vistel_extension*)
{
	// Enough for the RIFF header and a VP8X, VP8 or VP8L header.
	uint8 header[64];
	int64 count = Translators::Peek(source, header, sizeof(header));
	if (count < int64(kRiffHeaderSize) || !IsRiffWebP(header))
		return B_NO_TRANSLATOR;
	WebPBitstreamFeatures features;
	if (WebPGetFeatures(header, size_t(count), &features) != VP8_STATUS_OK)
		return B_BAD_DATA;
	return CheckSize(uint32(features.width), uint32(features.height), NeedsCopy(features));
}

status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination)
{
	int32 page =
	        extension != nullptr && extension->documentIndex != 0 ? extension->documentIndex : 1;
	if (page < 1)
		return B_BAD_INDEX;
	Stream stream(source);
	std::vector<uint8> data;
	status_t status = ReadFile(stream, &data);
	if (status != B_OK)
		return status;
	WebPBitstreamFeatures features;
	status = StatusFor(WebPGetFeatures(data.data(), data.size(), &features));
	if (status != B_OK)
		return status;
	if (features.has_animation)
		return DecodeAnimation(data, page, extension, destination);
	if (extension != nullptr)
		extension->documentCount = 1;
	if (page > 1)
		return B_BAD_INDEX;
	return DecodeStill(data, features, destination);
}

} // namespace WebPCodec
