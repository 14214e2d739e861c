// cairo and CUPS, opened on the first print rather than at every start.
// Their functions are called through these tables, named without the
// library's prefix: Cairo().move_to(...) is cairo_move_to(...).
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

// Each library is described by one list macro that applies the macro passed as F to every function
// name in it. Expanded with a member macro, the list declares the pointers of a table; expanded in
// PrintLibraries.cpp with a bind macro, it looks up the same names. Table and lookup therefore
// cannot drift apart, and a function is added by one entry here. The library headers supply the
// types, while the addresses arrive at run time, so the tables need no linking against either
// library. Callers go through LoadCairo or LoadCups first and use the table only after it returned
// true.
#define VISTEL_CAIRO_FUNCTIONS(F)                                                                  \
	F(arc)                                                                                         \
	F(clip)                                                                                        \
	F(close_path)                                                                                  \
	F(create)                                                                                      \
	F(destroy)                                                                                     \
	F(fill)                                                                                        \
	F(font_face_destroy)                                                                           \
	F(font_face_set_user_data)                                                                     \
	F(ft_font_face_create_for_ft_face)                                                             \
	F(image_surface_create)                                                                        \
	F(image_surface_get_data)                                                                      \
	F(image_surface_get_stride)                                                                    \
	F(line_to)                                                                                     \
	F(move_to)                                                                                     \
	F(paint)                                                                                       \
	F(paint_with_alpha)                                                                            \
	F(pattern_create_for_surface)                                                                  \
	F(pattern_destroy)                                                                             \
	F(pattern_set_extend)                                                                          \
	F(pattern_set_filter)                                                                          \
	F(pdf_surface_create_for_stream)                                                               \
	F(rectangle)                                                                                   \
	F(restore)                                                                                     \
	F(save)                                                                                        \
	F(scale)                                                                                       \
	F(set_font_face)                                                                               \
	F(set_font_size)                                                                               \
	F(set_line_cap)                                                                                \
	F(set_line_join)                                                                               \
	F(set_line_width)                                                                              \
	F(set_source)                                                                                  \
	F(set_source_rgba)                                                                             \
	F(set_source_surface)                                                                          \
	F(show_page)                                                                                   \
	F(show_text)                                                                                   \
	F(status)                                                                                      \
	F(stroke)                                                                                      \
	F(surface_destroy)                                                                             \
	F(surface_finish)                                                                              \
	F(surface_flush)                                                                               \
	F(surface_mark_dirty)                                                                          \
	F(surface_set_user_data)                                                                       \
	F(surface_status)                                                                              \
	F(text_extents)                                                                                \
	F(translate)

// The prefix left out here is "cups" without an underscore, so entries start with a capital:
// PrintFile stands for cupsPrintFile. A function whose name does not begin with that prefix cannot
// be listed. Every entry is required: if the installed library lacks a single one, LoadCups
// returns false and the whole table is off limits, so add only functions that the oldest supported
// library has.
#define VISTEL_CUPS_FUNCTIONS(F)                                                                   \
	F(AddOption)                                                                                   \
	F(CopyDestInfo)                                                                                \
	F(FreeDestInfo)                                                                                \
	F(FreeDests)                                                                                   \
	F(FreeOptions)                                                                                 \
	F(GetDest)                                                                                     \
	F(GetDestMediaByIndex)                                                                         \
	F(GetDestMediaCount)                                                                           \
	F(GetDests)                                                                                    \
	F(LastErrorString)                                                                             \
	F(LocalizeDestMedia)                                                                           \
	F(PrintFile)

namespace Printing {

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define VISTEL_CAIRO_MEMBER(name) decltype(&::cairo_##name) name;
// Holds one pointer per list entry, typed from the header's own declaration, so calls through the
// table are checked by the compiler like direct ones. The entry move_to becomes
// "decltype(&::cairo_move_to) move_to;". As decltype does not evaluate its operand, naming the
// function there creates no reference for the linker.
struct CairoLibrary
{
	// No separators are needed between entries, because the member macro ends each declaration
	// with its own semicolon.
	VISTEL_CAIRO_FUNCTIONS(VISTEL_CAIRO_MEMBER)
};
#undef VISTEL_CAIRO_MEMBER

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define VISTEL_CUPS_MEMBER(name) decltype(&::cups##name) name;
// Built like the cairo table: GetDests becomes a member with the type of a pointer to
// cupsGetDests. An entry that the installed CUPS header does not declare fails to compile here,
// before any lookup at run time.
struct CupsLibrary
{
	VISTEL_CUPS_FUNCTIONS(VISTEL_CUPS_MEMBER)
};
#undef VISTEL_CUPS_MEMBER

// Load opens the library once, from any thread; false when it or one of
// its functions is missing. Cairo() and Cups() are for once Load succeeded.
bool LoadCairo();
// Hands out the one table of the process by reference, without loading or checking anything. Its
// pointers start as null, so a call through it before LoadCairo crashes. A thread that got true
// from LoadCairo itself also sees the filled pointers, since the static initialiser there finishes
// before any caller gets past it.
const CairoLibrary& Cairo();
// Independent of LoadCairo, so either library can be missing while the other works. True means
// that the functions were found, not that a print server answers.
bool LoadCups();
// Bound by the same rule as Cairo(), with LoadCups as the call that must have succeeded.
const CupsLibrary& Cups();

} // namespace Printing
