#pragma once

// Internal to trackmint-cli: how names and JSON reach the output. Track names
// are bytes in whatever code page the pack's author used, so the command line
// never prints them raw.

#include "format/PackCheck.h"
#include "runtime/Utf8.h"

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

// A pack's problems as `check --json` gives them.
inline nlohmann::ordered_json ProblemsJson(const std::vector<PackProblem>& problems)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PackProblem& problem : problems)
        list.push_back({{"level", LevelName(problem.Level)},
                        {"index", problem.Index},
                        {"offset", problem.Offset},
                        {"text", problem.Text}});
    return list;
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
