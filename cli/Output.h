#pragma once

// Internal to trackmint-cli: how names and JSON reach the output. Track names
// are bytes in whatever code page the pack's author used, so the command line
// never prints them raw.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace trackmint {

// Printable ASCII as it is and every other byte as \xHH; the backslash itself
// becomes \\ so that the text reads back unambiguously.
inline std::string EscapeName(std::string_view name)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            text += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

// The bytes of name as hexadecimal pairs, lossless.
inline std::string HexBytes(std::string_view name)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size() * 2);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// The longest cell of each column over rows.
inline void WidenColumns(std::vector<size_t>& widths, const std::vector<std::string>& row)
{
    for (size_t column = 0; column < row.size() && column < widths.size(); ++column)
        widths[column] = std::max(widths[column], row[column].size());
}

// One row of cells in columns two spaces apart. Columns flagged in alignRight
// line up on their right edge; the last column is left unpadded, so long
// names never push the others apart.
inline void WriteRow(std::ostream& out, const std::vector<std::string>& row,
                     const std::vector<size_t>& widths, const std::vector<bool>& alignRight)
{
    std::string line;
    for (size_t column = 0; column < row.size(); ++column) {
        const std::string& cell = row[column];
        const bool last = column + 1 == row.size();
        const std::string padding(widths[column] - cell.size(), ' ');
        if (last && cell.empty())
            break; // no trailing blanks after the padding
        if (column > 0)
            line += "  ";
        if (alignRight[column])
            line += padding + cell;
        else
            line += last ? cell : cell + padding;
    }
    line += '\n';
    out << line;
}

// The length of the well-formed UTF-8 sequence that starts text[at], or 0
// when none does (a stray continuation byte, an overlong form, a surrogate,
// a cut sequence, or a code point past U+10FFFF).
inline size_t Utf8SequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80; // the second byte's range, narrowed for some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

inline bool IsUtf8(std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// A path as the user gave it, safe for a terminal: control characters (C0,
// DEL and C1) and bytes that are no UTF-8 become \xHH, as in names; other
// text, backslashes included, is left as it is, so that "café" and
// "C:\packs" read as typed.
inline std::string EscapePath(std::string_view path)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(path.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    };
    for (size_t at = 0; at < path.size();) {
        const size_t length = Utf8SequenceLength(path, at);
        const auto lead = static_cast<unsigned char>(path[at]);
        const bool control =
            length == 0 || (length == 1 && (lead < 0x20 || lead == 0x7F)) ||
            (length == 2 && lead == 0xC2 && static_cast<unsigned char>(path[at + 1]) < 0xA0);
        const std::string_view bytes = path.substr(at, std::max<size_t>(length, 1));
        if (control)
            escape(bytes);
        else
            text.append(bytes);
        at += bytes.size();
    }
    return text;
}

// text as a JSON string. Paths and names need not be UTF-8: invalid bytes
// become U+FFFD rather than an exception.
inline std::string JsonString(std::string_view text)
{
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The "path" member of a JSON object, and a lossless "path_hex" beside it
// when the path is no UTF-8 and so reads back otherwise.
inline std::string JsonPathMembers(std::string_view path)
{
    std::string members = "\"path\":" + JsonString(path);
    if (!IsUtf8(path))
        members += ",\"path_hex\":\"" + HexBytes(path) + '"';
    return members;
}

// The same members, in a JSON object being built.
inline void AddJsonPath(nlohmann::ordered_json& object, const std::string& path)
{
    object["path"] = path;
    if (!IsUtf8(path))
        object["path_hex"] = HexBytes(path);
}

// Rows of cells in columns, the first row being the titles.
inline void WriteColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& alignRight)
{
    std::vector<size_t> widths(alignRight.size(), 0);
    for (const std::vector<std::string>& row : rows)
        WidenColumns(widths, row);
    for (const std::vector<std::string>& row : rows)
        WriteRow(out, row, widths, alignRight);
}

// One JSON document on one line. Paths and names need not be UTF-8: invalid
// bytes become U+FFFD rather than an exception.
inline void WriteJson(std::ostream& out, const nlohmann::ordered_json& document)
{
    out << document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace trackmint
