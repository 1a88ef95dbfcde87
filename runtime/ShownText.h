#pragma once

#include <string>
#include <string_view>

namespace trackmint {

// Whether a character changes how the text around it reads without showing
// itself: the bidirectional controls (U+202A to U+202E, U+2066 to U+2069, the
// marks U+200E, U+200F and U+061C), characters of no width (U+200B to
// U+200D, U+2060 to U+2064, the byte order mark U+FEFF, the soft hyphen, the
// Mongolian vowel separator), the line and paragraph separators U+2028 and
// U+2029, the other invisible format characters (U+206A to U+206F, U+FFF9
// to U+FFFB) and the tag characters U+E0000 to U+E007F.
bool IsHiddenCharacter(char32_t c);

// text for people to read, in a terminal or a window: C0 and C1 control
// characters, DEL and bytes that are no UTF-8 as \xHH, every hidden
// character as \u{202E} and the like; the rest, backslashes included, as it
// is, so that "café" and "C:\packs" read as typed.
std::string ShownText(std::string_view text);

// Only the hidden characters of text as \u{202E} and the like: for text
// whose controls are escaped already.
std::string EscapeHiddenCharacters(std::string_view text);

// The code point of the well-formed UTF-8 sequence of length bytes that
// starts text[at] (length from Utf8SequenceLength).
char32_t Utf8CodePoint(std::string_view text, size_t at, size_t length);

} // namespace trackmint
