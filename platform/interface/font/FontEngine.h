// The font engine: finds faces through fontconfig and opens them with
// FreeType. BFont and be_plain_font resolve their family, style and size
// to a Font::Face here.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FontMatchMemory.h"
#include "SupportDefs.h"

struct FT_LibraryRec_;
struct _FcConfig;

namespace Font {

class Face;

// The desktop's default faces. Sizes are in pixels (BeOS sizes are points
// at 72 dpi, so a point is a pixel). The plain font is the sans-serif face at
// 10 pixels: DejaVu Sans 10 has ascent 9.3 and descent 2.4, so a line fits a
// 14-pixel status strip with its baseline at y = 11.
inline constexpr const char* kPlainFamily = "sans-serif";
inline constexpr const char* kPlainStyle = "Book";
inline constexpr const char* kBoldFamily = "sans-serif";
inline constexpr const char* kBoldStyle = "Bold";
inline constexpr const char* kFixedFamily = "monospace";
inline constexpr const char* kFixedStyle = "Book";
inline constexpr float kPlainSize = 10.0f;
inline constexpr float kBoldSize = 10.0f;
inline constexpr float kFixedSize = 10.0f;

// Owns the FreeType library and every face it has opened (faces live as long
// as the engine); fontconfig's configuration is the process's, read when an
// answer is first not remembered. Characters a face lacks are drawn from the
// face fontconfig finds for them (one lookup per character). Any thread may
// call it: one lock serialises fontconfig, FreeType and the glyph caches of
// all its faces; drawing itself happens outside the lock.
class Engine
{
public:
	// Remembers fontconfig's answers in the file at matchStore (none when
	// empty).
	explicit Engine(std::string matchStore = std::string());
	~Engine();
	Engine(const Engine&) = delete;
	Engine& operator=(const Engine&) = delete;

	// B_OK, or B_ERROR when FreeType or fontconfig could not start (then
	// FindFace returns null). Waits for fontconfig's configuration.
	status_t InitCheck();

	// The process-wide engine that the interface kit's fonts use; created on
	// first use. One engine for all windows, so that a face and its glyph
	// cache are loaded once. Its answers are kept in the user's cache folder.
	static Engine& Shared();

	// Work that a first text measurement would otherwise wait for: the
	// shared engine, which checks its remembered answers, and fontconfig's
	// configuration when they do not hold.
	static void WarmUp();

	// The face fontconfig picks for `family` (a family name such as "DejaVu
	// Sans" or a generic one: "sans-serif", "serif", "monospace") and
	// `style` ("Book", "Regular", "Roman", "Bold", "Italic", "Bold Oblique",
	// ... ; empty for the regular style). Never an exact-match promise:
	// compare Face::Family() when that matters. Null when nothing can be
	// opened. The engine keeps the face; callers share it.
	std::shared_ptr<Face> FindFace(const std::string& family, const std::string& style);

	// The family names of every installed scalable font, sorted.
	std::vector<std::string> Families();

private:
	friend class Face;

	std::shared_ptr<Face> RememberedFace(const std::string& family, const std::string& style);
	std::shared_ptr<Face> MatchedFace(const std::string& family, const std::string& style);
	std::shared_ptr<Face> OpenFace(const std::string& path, int32 index, const std::string& family,
	                               const std::string& style);
	// A face that has a glyph for `codePoint`, for faces that lack one; null
	// when no installed font has it. The caller holds fLock.
	Face* FallbackLocked(uint32 codePoint);

	std::mutex fLock;
	FT_LibraryRec_* fLibrary = nullptr;
	MatchMemory fMemory;      // guarded by fLock
	bool fRemembered = false; // the memory held when the engine was made
	std::map<std::string, std::shared_ptr<Face>> fFacesByFile;
	std::map<std::string, std::shared_ptr<Face>> fFacesByRequest;
	std::map<uint32, Face*> fFallbacks;
};

} // namespace Font
