// Finds the bookmark elements in the text of a recently-used.xbel list, so
// that one entry can be replaced, removed or added while every other byte
// of the list stays exactly as its writer left it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Recent {

// One <bookmark> element: its bytes are [begin, end) of the text.
struct Element
{
	size_t begin = 0;
	size_t end = 0;
	std::string href; // the attribute's value, entities decoded
};

// Where the parts of a list lie in its text.
struct Layout
{
	size_t rootOpenEnd = 0; // just past the <xbel ...> start tag
	size_t rootClose = 0;   // where </xbel> begins
	std::vector<Element> bookmarks;
};

// Reads the layout of a list GLib has already parsed. False when the text
// is shaped in a way this scanner does not follow (nested bookmarks, a
// document type with its own entities): the caller then leaves the text to
// GLib's own writer.
bool ScanLayout(std::string_view text, Layout* layout);

// One change to a list's text: bytes [begin, end) become text.
struct Edit
{
	size_t begin = 0;
	size_t end = 0;
	std::string text;
};

// The edit that removes an element, with its indentation and line break
// when it stands on lines of its own.
Edit RemovalOf(std::string_view text, const Element& element);

// Applies edits that do not overlap, in any order.
std::string ApplyEdits(std::string_view text, std::vector<Edit> edits);

} // namespace Recent
