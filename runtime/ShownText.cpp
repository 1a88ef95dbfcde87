#include "runtime/ShownText.h"

#include "runtime/Hex.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace trackmint {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendByteEscapes(std::string& text, std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += "\\x";
        AppendHexByte(text, byte);
    }
}

void AppendCodePointEscape(std::string& text, char32_t c)
{
    std::string digits;
    for (uint32_t rest = c; rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), HexDigits[rest & 0xF]);
    text += "\\u{" + digits + "}";
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Walks text sequence by sequence; hidden characters are escaped always,
// controls and bytes that are no UTF-8 only when escapeControls is set.
std::string Escaped(std::string_view text, bool escapeControls)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        // When no sequence starts here, one byte is still taken, so the walk always moves on. That
        // byte is shown alone, and the next byte is tried as a fresh lead.
        const std::string_view bytes = text.substr(at, std::max<size_t>(length, 1));
        at += bytes.size();
        if (length == 0) {
            if (escapeControls)
                AppendByteEscapes(shown, bytes);
            else
                shown.append(bytes);
            continue;
        }
        // at has already moved past the sequence, so at - length is where it starts.
        const char32_t c = Utf8CodePoint(text, at - length, length);
        if (escapeControls && IsControl(c))
            AppendByteEscapes(shown, bytes);
        else if (IsHiddenCharacter(c))
            AppendCodePointEscape(shown, c);
        else
            shown.append(bytes);
    }
    return shown;
}

} // namespace

bool IsHiddenCharacter(char32_t c)
{
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

char32_t Utf8CodePoint(std::string_view text, size_t at, size_t length)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length <= 1)
        return byte(0);
    // The lead byte keeps 7 - length bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. "é" is C3 A9,
    // which gives (0xC3 & 0x1F) = 3, and (3 << 6) | 0x29 = 0xE9.
    char32_t c = byte(0) & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (byte(i) & 0x3Fu);
    return c;
}

std::string ShownText(std::string_view text)
{
    return Escaped(text, true);
}

std::string EscapeHiddenCharacters(std::string_view text)
{
    return Escaped(text, false);
}

} // namespace trackmint
