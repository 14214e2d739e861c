// GdkPixbuf loaders and savers behind the translator interface: the library
// the translators open on first use.
#include "PixbufCodec.h"

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Translators {

namespace {

// Converts between bitmap streams and GdkPixbuf images, and publishes the conversions as a
// function table. Decode feeds the source to a loader in chunks while SizePrepared checks the
// announced size, then StorePixbuf writes the finished image through a BitmapWriter. Encode copies
// a BitmapReader's rows into a new pixbuf and saves it through SaveChunk. SizePrepared and Feed
// communicate through the LoaderState that Decode holds.
constexpr size_t kChunkSize = 64 * 1024;

struct LoaderState
{
	// The signal handler cannot return an error, so it leaves its verdict here for Feed and Decode
	// to read.
	bool tooLarge = false;
};

void SizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data)
{
	auto* state = static_cast<LoaderState*>(data);
	if (width <= 0 || height <= 0 || CheckImageSize(uint64(width), uint64(height)) != B_OK) {
		// Only positive dimensions over the limit set the flag; zero or negative ones leave it
		// clear, so they are not reported as B_NO_MEMORY.
		state->tooLarge = width > 0 && height > 0;
		// A size of 0 x 0 tells the loader not to allocate the image.
		gdk_pixbuf_loader_set_size(loader, 0, 0);
	}
}

// Lets a unique_ptr hold a GObject, dropping the reference on every return path.
struct ObjectUnref
{
	void operator()(gpointer object) const { g_object_unref(object); }
};

// Feeds the whole source to the loader; B_OK when it accepted every byte.
status_t Feed(GdkPixbufLoader* loader, Stream& stream, const LoaderState& state,
              HeaderFixer fixHeader)
{
	std::vector<uint8> buffer(kChunkSize);
	bool first = true;
	// The handler runs inside gdk_pixbuf_loader_write, so a flag raised by one chunk stops the
	// loop before the next is read.
	while (!state.tooLarge) {
		int64 count = stream.Read(buffer.data(), buffer.size());
		if (count < 0)
			return status_t(count);
		if (count == 0)
			return B_OK;
		// The fixer edits the buffer in place before the loader gets it. Later chunks pass through
		// unchanged.
		if (first && fixHeader != nullptr) {
			status_t status = fixHeader(buffer.data(), size_t(count), stream.Size());
			if (status != B_OK)
				return status;
		}
		first = false;
		GError* error = nullptr;
		if (!gdk_pixbuf_loader_write(loader, buffer.data(), size_t(count), &error)) {
			g_clear_error(&error);
			return B_BAD_DATA;
		}
	}
	// Reached only when the flag ended the loop; the other outcomes return from inside it.
	return B_NO_MEMORY;
}

void RGBToBGRX(const uint8* rgb, uint8* bgrx, uint32 width)
{
	for (uint32 x = 0; x < width; x++, rgb += 3, bgrx += 4) {
		bgrx[0] = rgb[2];
		bgrx[1] = rgb[1];
		bgrx[2] = rgb[0];
		bgrx[3] = 255;
	}
}

status_t StorePixbuf(GdkPixbuf* pixbuf, vistel_stream* destination)
{
	if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
	    gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
		return B_NOT_SUPPORTED;
	int width = gdk_pixbuf_get_width(pixbuf);
	int height = gdk_pixbuf_get_height(pixbuf);
	int channels = gdk_pixbuf_get_n_channels(pixbuf);
	bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
	// The row converters step 4 or 3 input bytes per pixel, so the channel count has to match the
	// alpha flag.
	if (width <= 0 || height <= 0 || channels != (alpha ? 4 : 3))
		return B_BAD_DATA;
	// Pixbuf rows may end in padding, so each one is located by stride and not by width times
	// channels.
	size_t stride = size_t(gdk_pixbuf_get_rowstride(pixbuf));
	const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
	BitmapWriter writer(destination);
	status_t status =
	        writer.Begin(uint32(width), uint32(height), alpha ? kColorRGBA32 : kColorRGB32);
	if (status != B_OK)
		return status;
	for (int y = 0; y < height; y++) {
		const guint8* in = pixels + size_t(y) * stride;
		uint8* out = writer.Row(uint32(y));
		if (alpha)
			RGBAToBGRA(in, out, uint32(width));
		else
			RGBToBGRX(in, out, uint32(width));
	}
	return writer.Finish();
}

gboolean SaveChunk(const gchar* buffer, gsize count, GError** error, gpointer data)
{
	auto* stream = static_cast<Stream*>(data);
	if (stream->WriteAll(buffer, count) == B_OK)
		return TRUE;
	// GdkPixbuf expects the error to be set whenever a save callback returns FALSE.
	g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, "write failed");
	return FALSE;
}

status_t Decode(const char* loaderName, vistel_stream* source, vistel_stream* destination,
                HeaderFixer fixHeader)
{
	GError* error = nullptr;
	std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader(
	        gdk_pixbuf_loader_new_with_type(loaderName, &error));
	if (!loader) {
		g_clear_error(&error);
		return B_NO_TRANSLATOR;
	}
	LoaderState state;
	g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(SizePrepared), &state);
	Stream stream(source);
	status_t status = Feed(loader.get(), stream, state, fixHeader);
	// The loader is closed even after a failed feed, as GdkPixbuf requires before the last
	// reference goes. The error text is dropped; only the result counts.
	gboolean closed = gdk_pixbuf_loader_close(loader.get(), &error);
	g_clear_error(&error);
	// Tested before status, because refusing the size can also make the write fail, which Feed
	// reports as B_BAD_DATA.
	if (state.tooLarge)
		return B_NO_MEMORY;
	if (status != B_OK)
		return status;
	// The loader owns this pixbuf and no reference is added, so it has to be stored while the
	// loader is alive.
	GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
	if (!closed || pixbuf == nullptr)
		return B_BAD_DATA;
	return StorePixbuf(pixbuf, destination);
}

status_t Encode(const char* saverName, BitmapReader& reader, vistel_stream* destination)
{
	// The scan decides whether the pixbuf gets 3 or 4 channels, and its rewind makes the copy loop
	// below start at row 0.
	status_t status = reader.ScanAlpha();
	if (status != B_OK)
		return status;
	bool alpha = reader.HasAlpha();
	std::unique_ptr<GdkPixbuf, ObjectUnref> pixbuf(gdk_pixbuf_new(
	        GDK_COLORSPACE_RGB, alpha, 8, int(reader.Width()), int(reader.Height())));
	if (!pixbuf)
		return B_NO_MEMORY;
	guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
	size_t stride = size_t(gdk_pixbuf_get_rowstride(pixbuf.get()));
	std::vector<uint8> row(size_t(reader.Width()) * 4);
	for (uint32 y = 0; y < reader.Height(); y++) {
		status = reader.ReadRowRGBA(row.data());
		if (status != B_OK)
			return status;
		guint8* out = pixels + y * stride;
		for (uint32 x = 0; x < reader.Width(); x++) {
			// Without alpha the fourth byte is skipped: pixel 2 is read at byte 8 of the row and
			// written at byte 6.
			memcpy(out, row.data() + x * 4, alpha ? 4 : 3);
			out += alpha ? 4 : 3;
		}
	}
	Stream stream(destination);
	GError* error = nullptr;
	// The saver may call SaveChunk many times. A failed write and a failed encoding both come back
	// as B_ERROR.
	if (!gdk_pixbuf_save_to_callback(pixbuf.get(), SaveChunk, &stream, saverName, &error,
	                                 nullptr)) {
		g_clear_error(&error);
		return B_ERROR;
	}
	return B_OK;
}

// The public getters where there are some; the signature only in the struct.
PixbufFormat Describe(GdkPixbufFormat* format)
{
	PixbufFormat described;
	// The name and the MIME list are newly allocated copies, so they are freed once the strings
	// have been taken.
	gchar* name = gdk_pixbuf_format_get_name(format);
	described.name = name != nullptr ? name : "";
	g_free(name);
	gchar** types = gdk_pixbuf_format_get_mime_types(format);
	if (types != nullptr && types[0] != nullptr)
		described.MIME = types[0];
	g_strfreev(types);
	described.writable = gdk_pixbuf_format_is_writable(format);
	described.disabled = gdk_pixbuf_format_is_disabled(format);
	for (const GdkPixbufModulePattern* pattern = format->signature;
	     pattern != nullptr && pattern->prefix != nullptr; pattern++) {
		// A missing mask is stored as an empty string, and the masked flag records the difference.
		described.signature.push_back({pattern->prefix, pattern->mask ? pattern->mask : "",
		                               pattern->mask != nullptr, pattern->relevance});
	}
	return described;
}

void ListFormats(std::vector<PixbufFormat>* formats)
{
	formats->clear();
	GSList* list = gdk_pixbuf_get_formats();
	for (GSList* item = list; item != nullptr; item = item->next)
		formats->push_back(Describe(static_cast<GdkPixbufFormat*>(item->data)));
	// Frees only the list cells; the formats themselves belong to GdkPixbuf.
	g_slist_free(list);
}

const char* LibraryPath()
{
	// Looking up the address of a GdkPixbuf function gives the file that was really loaded,
	// wherever the linker found it.
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&gdk_pixbuf_get_formats), &info) == 0 ||
	    info.dli_fname == nullptr)
		return "";
	return info.dli_fname;
}

const PixbufCodec kCodec = {Decode, Encode, ListFormats, LibraryPath};

} // namespace

} // namespace Translators

VISTEL_TRANSLATOR_EXPORT const Translators::PixbufCodec* vistel_pixbuf_codec()
{
	return &Translators::kCodec;
}
