#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trackmint {

// The value of one hexadecimal digit, either case; -1 for any other character.
int HexDigitValue(char c);

// byte as two upper-case hexadecimal digits, added to text.
void AppendHexByte(std::string& text, uint8_t byte);

// The bytes as hexadecimal pairs, upper case.
std::string HexOf(std::string_view bytes);

// The bytes that hexadecimal pairs (either case) stand for; nothing when hex
// has an odd length or a character that is no digit.
std::optional<std::string> BytesOfHex(std::string_view hex);

} // namespace trackmint
