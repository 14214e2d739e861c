// GLib, opened on first use rather than at start: with PCRE2 it costs every
// start about 1 ms before main, while only the recent-documents store (on
// its own thread, after the first window shows) and a file panel's listing
// need it. Its functions are called through this table, named without the
// prefix: GLib().bookmark_file_new() is g_bookmark_file_new().
#pragma once

#include <glib.h>

#define VISTEL_GLIB_FUNCTIONS(F)                                                                   \
	F(bookmark_file_free)                                                                          \
	F(bookmark_file_get_added_date_time)                                                           \
	F(bookmark_file_get_application_info)                                                          \
	F(bookmark_file_get_applications)                                                              \
	F(bookmark_file_get_mime_type)                                                                 \
	F(bookmark_file_get_modified_date_time)                                                        \
	F(bookmark_file_get_uris)                                                                      \
	F(bookmark_file_has_application)                                                               \
	F(bookmark_file_has_item)                                                                      \
	F(bookmark_file_load_from_data)                                                                \
	F(bookmark_file_new)                                                                           \
	F(bookmark_file_remove_application)                                                            \
	F(bookmark_file_remove_item)                                                                   \
	F(bookmark_file_set_application_info)                                                          \
	F(bookmark_file_set_mime_type)                                                                 \
	F(bookmark_file_set_modified_date_time)                                                        \
	F(bookmark_file_set_visited_date_time)                                                         \
	F(bookmark_file_to_data)                                                                       \
	F(date_time_add)                                                                               \
	F(date_time_get_microsecond)                                                                   \
	F(date_time_new_from_unix_utc)                                                                 \
	F(date_time_to_unix)                                                                           \
	F(date_time_unref)                                                                             \
	F(error_free)                                                                                  \
	F(filename_from_uri)                                                                           \
	F(filename_to_uri)                                                                             \
	F(free)                                                                                        \
	F(get_real_time)                                                                               \
	F(mkdir_with_parents)                                                                          \
	F(strfreev)                                                                                    \
	F(utf8_casefold)                                                                               \
	F(utf8_validate)

namespace Libraries {

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define VISTEL_GLIB_MEMBER(name) decltype(&::g_##name) name;
struct GLibFunctions
{
	VISTEL_GLIB_FUNCTIONS(VISTEL_GLIB_MEMBER)
};
#undef VISTEL_GLIB_MEMBER

// Opens GLib once, from any thread; false when it or one of its functions
// is missing. GLib() is for once LoadGLib succeeded.
bool LoadGLib();
const GLibFunctions& GLib();

} // namespace Libraries
