// A small scanner for the XML of recently-used.xbel: enough to find each
// bookmark element and its href, skipping comments, processing
// instructions and character data the way an XML parser does.
#include "RecentSplice.h"

#include <algorithm>
#include <cstdlib>

namespace Recent {

namespace {

// Finds where bookmarks lie in the text and edits it by position, so that bytes outside an edit
// are copied through unchanged. ScanLayout goes from one '<' to the next, recording the offsets of
// the root and of each bookmark with its decoded href. RemovalOf turns one such element into an
// Edit, and ApplyEdits builds the new text. Offsets count bytes in the scanned text, so a layout
// and its edits are only valid for that same text. Inside the scanner kNone stands for markup it
// cannot follow, and ScanLayout then returns false.
constexpr size_t kNone = std::string_view::npos;

bool IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// substr shortens itself at the end of the text, so a prefix that does not fit compares unequal.
// The position itself must not lie beyond the end.
bool StartsWith(std::string_view text, size_t at, std::string_view prefix)
{
	return text.substr(at, prefix.size()) == prefix;
}

// Past the end of a comment, processing instruction, CDATA section or
// declaration starting at at; at itself when none starts there, kNone when
// one never ends.
size_t SkipSpecial(std::string_view text, size_t at)
{
	struct Special
	{
		std::string_view open;
		std::string_view close;
	};
	// The order matters: "<!" is also the start of a comment and of a CDATA section, so it has to
	// be tried last.
	static constexpr Special kSpecials[] = {
	        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
	for (const Special& special : kSpecials) {
		if (!StartsWith(text, at, special.open))
			continue;
		// Searching begins after the opening mark, so its own characters cannot count as part of
		// the closing one.
		size_t close = text.find(special.close, at + special.open.size());
		if (close == kNone)
			return kNone;
		std::string_view body = text.substr(at, close - at);
		// A document type with an internal subset could define entities.
		if (special.open == "<!" && body.find('[') != kNone)
			return kNone;
		return close + special.close.size();
	}
	return at;
}

// The name of the tag starting at at ('<' or "</").
std::string_view TagName(std::string_view text, size_t at)
{
	// Skips one or two characters, so "<bookmark>" and "</bookmark>" both yield "bookmark".
	size_t start = at + (StartsWith(text, at, "</") ? 2 : 1);
	size_t end = start;
	while (end < text.size() && !IsSpace(text[end]) && text[end] != '>' && text[end] != '/')
		end++;
	return text.substr(start, end - start);
}

// Past the '>' that ends the tag starting at at, outside quoted values.
size_t TagEnd(std::string_view text, size_t at)
{
	// Holds the quote character that opened the current value, or 0 outside one. In <a t="x>y">
	// the first '>' is passed over because only a matching quote ends the value. A '<' outside
	// quotes means the tag was never closed.
	char quote = 0;
	for (size_t i = at + 1; i < text.size(); i++) {
		char c = text[i];
		if (quote != 0) {
			if (c == quote)
				quote = 0;
		} else if (c == '"' || c == '\'') {
			quote = c;
		} else if (c == '>') {
			return i + 1;
		} else if (c == '<') {
			return kNone;
		}
	}
	return kNone;
}

// Writes the code as UTF-8, six bits to each continuation byte. 0xE9 takes the two-byte branch:
// 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendCodePoint(std::string* out, unsigned long code)
{
	if (code < 0x80) {
		out->push_back(static_cast<char>(code));
	} else if (code < 0x800) {
		out->push_back(static_cast<char>(0xC0 | (code >> 6)));
		out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
	} else if (code < 0x10000) {
		out->push_back(static_cast<char>(0xE0 | (code >> 12)));
		out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
		out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
	} else {
		out->push_back(static_cast<char>(0xF0 | (code >> 18)));
		out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
		out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
		out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
	}
}

// An attribute value with its character and entity references resolved.
std::string Decode(std::string_view value)
{
	// References are resolved in a single pass and the output is not read again, so "&amp;lt;"
	// becomes "&lt;" and not '<'.
	static constexpr std::pair<std::string_view, char> kEntities[] = {
	        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
	std::string out;
	for (size_t i = 0; i < value.size(); i++) {
		if (value[i] != '&') {
			out.push_back(value[i]);
			continue;
		}
		bool done = false;
		for (const auto& [name, c] : kEntities) {
			if (StartsWith(value, i, name)) {
				out.push_back(c);
				// Stops on the reference's last character, since the loop's own i++ steps past it.
				i += name.size() - 1;
				done = true;
				break;
			}
		}
		size_t semicolon = value.find(';', i);
		if (!done && StartsWith(value, i, "&#") && semicolon != kNone) {
			// The text between "&#" and the semicolon: for "&#x41;" it is "x41", whose x is
			// skipped before 41 is read as hexadecimal, giving 'A'.
			std::string digits(value.substr(i + 2, semicolon - i - 2));
			bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
			unsigned long code =
			        std::strtoul(digits.c_str() + (hex ? 1 : 0), nullptr, hex ? 16 : 10);
			AppendCodePoint(&out, code);
			i = semicolon;
			done = true;
		}
		// An unknown reference is kept as written: the '&' goes out here and the rest follows as
		// ordinary characters.
		if (!done)
			out.push_back('&');
	}
	return out;
}

// The decoded value of one attribute of a start tag; false when missing.
bool Attribute(std::string_view tag, std::string_view wanted, std::string* value)
{
	// Starts behind the '<' and the tag name. This holds for start tags only, as a closing tag has
	// two characters before its name.
	size_t i = 1 + TagName(tag, 0).size();
	while (i < tag.size()) {
		while (i < tag.size() && IsSpace(tag[i]))
			i++;
		size_t nameStart = i;
		while (i < tag.size() && tag[i] != '=' && !IsSpace(tag[i]) && tag[i] != '>' &&
		       tag[i] != '/')
			i++;
		std::string_view name = tag.substr(nameStart, i - nameStart);
		while (i < tag.size() && IsSpace(tag[i]))
			i++;
		// An empty name means the scan reached the '/' or '>' at the end of the tag. A name
		// without '=' also ends the search with false.
		if (name.empty() || i >= tag.size() || tag[i] != '=')
			return false;
		i++;
		while (i < tag.size() && IsSpace(tag[i]))
			i++;
		if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\''))
			return false;
		size_t close = tag.find(tag[i], i + 1);
		if (close == kNone)
			return false;
		if (name == wanted) {
			*value = Decode(tag.substr(i + 1, close - i - 1));
			return true;
		}
		i = close + 1;
	}
	return false;
}

// Past the </bookmark> that closes an element whose content starts at at.
size_t ElementEnd(std::string_view text, size_t at)
{
	// Comments and CDATA sections are skipped, so a "</bookmark>" inside one does not end the
	// element. A second opening bookmark tag before the close gives kNone, which makes ScanLayout
	// refuse the text.
	for (size_t i = text.find('<', at); i != kNone; i = text.find('<', i)) {
		size_t skipped = SkipSpecial(text, i);
		if (skipped == kNone)
			return kNone;
		if (skipped != i) {
			i = skipped;
			continue;
		}
		bool closing = StartsWith(text, i, "</");
		if (TagName(text, i) == "bookmark")
			return closing ? TagEnd(text, i) : kNone;
		i++;
	}
	return kNone;
}

} // namespace

// Succeeds only on reaching the root's closing tag. After false the layout may be partly filled
// and must not be used.
bool ScanLayout(std::string_view text, Layout* layout)
{
	*layout = Layout();
	bool inRoot = false;
	for (size_t i = text.find('<'); i != kNone; i = text.find('<', i)) {
		size_t skipped = SkipSpecial(text, i);
		if (skipped == kNone)
			return false;
		if (skipped != i) {
			i = skipped;
			continue;
		}
		std::string_view name = TagName(text, i);
		if (StartsWith(text, i, "</")) {
			if (name == "xbel" && inRoot) {
				layout->rootClose = i;
				return true;
			}
			i += 2;
			continue;
		}
		size_t end = TagEnd(text, i);
		if (end == kNone)
			return false;
		// A '/' directly before the '>' marks an element without content. The index is valid
		// because TagEnd returns at least i + 2.
		bool empty = text[end - 2] == '/';
		if (name == "xbel") {
			if (inRoot || empty)
				return false;
			inRoot = true;
			layout->rootOpenEnd = end;
		} else if (name == "bookmark" && inRoot) {
			Element element;
			element.begin = i;
			// One bookmark without a readable href rejects the whole text, not just that element.
			if (!Attribute(text.substr(i, end - i), "href", &element.href))
				return false;
			element.end = empty ? end : ElementEnd(text, end);
			if (element.end == kNone)
				return false;
			layout->bookmarks.push_back(std::move(element));
			// Scanning resumes behind the whole element, so the tags inside a bookmark are never
			// looked at by this loop.
			end = layout->bookmarks.back().end;
		}
		i = end;
	}
	return false;
}

// Takes the indentation and line break along when the element has its lines to itself, so no blank
// line stays behind. With an element at 10 to 20, two spaces before it and newlines at 7 and 20,
// the edit covers 8 to 21. If other text shares the line, only the element itself goes.
Edit RemovalOf(std::string_view text, const Element& element)
{
	size_t begin = element.begin;
	while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t'))
		begin--;
	size_t end = element.end;
	if (begin == 0 || text[begin - 1] == '\n') {
		size_t after = end;
		while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
			after++;
		if (after < text.size() && text[after] == '\r')
			after++;
		if (after < text.size() && text[after] == '\n')
			return {begin, after + 1, {}};
	}
	return {element.begin, end, {}};
}

std::string ApplyEdits(std::string_view text, std::vector<Edit> edits)
{
	// At equal starts the shorter range comes first, which puts an insertion ahead of a removal at
	// the same place. On "abcdef", inserting "Y" at 1 and replacing 1 to 3 with "X" gives
	// "aYXdef". Edits are expected not to overlap.
	std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
		return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
	});
	std::string out;
	out.reserve(text.size());
	size_t at = 0;
	for (const Edit& edit : edits) {
		out.append(text.substr(at, edit.begin - at));
		out.append(edit.text);
		at = std::max(at, edit.end);
	}
	// Copies what follows the last edit; with no edits at all this is the whole text.
	out.append(text.substr(at));
	return out;
}

} // namespace Recent
