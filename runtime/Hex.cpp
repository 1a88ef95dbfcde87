/*
 * Converts between raw bytes and upper-case hexadecimal text. HexOf writes two digits per byte
 * through AppendHexByte, and BytesOfHex reads pairs back through HexDigitValue, refusing the whole
 * input on any bad pair.
 */
#include "runtime/Hex.h"

namespace trackmint {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& text, uint8_t byte)
{
    constexpr char digits[] = "0123456789ABCDEF";
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
}

std::string HexOf(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes)
        AppendHexByte(text, static_cast<uint8_t>(c));
    return text;
}

std::optional<std::string> BytesOfHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The high digit counts sixteen: "7F" gives 7 * 16 + 15 = 127, and "ff" and "FF" both give
        // 255.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

} // namespace trackmint
