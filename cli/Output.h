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

// Rows of cells in columns two spaces apart, the first row being the titles.
// Columns flagged in alignRight line up on their right edge; the last column
// is left unpadded, so long names never push the others apart.
inline void WriteColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& alignRight)
{
    std::vector<size_t> widths(alignRight.size(), 0);
    for (const std::vector<std::string>& row : rows)
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    for (const std::vector<std::string>& row : rows) {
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
        out << line << '\n';
    }
}

// One JSON document on one line. Paths and names need not be UTF-8: invalid
// bytes become U+FFFD rather than an exception.
inline void WriteJson(std::ostream& out, const nlohmann::ordered_json& document)
{
    out << document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace trackmint
