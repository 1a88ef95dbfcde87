#pragma once

// Internal to trackmint-cli: how names and JSON reach the output. Track names
// are bytes in whatever code page the pack's author used, so the command line
// never prints them raw.

#include "format/PackCheck.h"
#include "runtime/ShownText.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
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

// One row of cells in columns two spaces apart, without its line end.
// Columns flagged in alignRight line up on their right edge; the last column
// is left unpadded, so long names never push the others apart.
inline std::string RowText(const std::vector<std::string>& row, const std::vector<size_t>& widths,
                           const std::vector<bool>& alignRight)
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
    return line;
}

inline void WriteRow(std::ostream& out, const std::vector<std::string>& row,
                     const std::vector<size_t>& widths, const std::vector<bool>& alignRight)
{
    out << RowText(row, widths, alignRight) + '\n';
}

// A path as the user gave it, safe for a terminal: control characters (C0,
// DEL and C1) and bytes that are no UTF-8 become \xHH, as in names, and
// characters that reorder or hide text \u{202E} and the like; other text,
// backslashes included, is left as it is, so that "café" and "C:\packs" read
// as typed.
inline std::string EscapePath(std::string_view path)
{
    return ShownText(path);
}

// Appends text as the inside of a JSON string. Besides what JSON requires,
// DEL, the C1 controls and the characters that reorder or hide text become
// \u sequences, so that JSON read in a terminal cannot drive it or turn its
// text around; bytes that are no UTF-8 become U+FFFD. With flushTo, the text
// gathered is written there whenever it passes 64 KiB, so that text of any
// length takes little memory.
inline void AppendJsonChars(std::string& json, std::string_view text,
                            std::ostream* flushTo = nullptr)
{
    constexpr char digits[] = "0123456789abcdef";
    const auto unit = [&](uint32_t value) {
        json += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            json += digits[(value >> shift) & 0xF];
    };
    for (size_t at = 0; at < text.size();) {
        if (flushTo != nullptr && json.size() >= 64 * 1024) {
            *flushTo << json;
            json.clear();
        }
        const size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            json += "\xEF\xBF\xBD";
            ++at;
            continue;
        }
        const char32_t c = Utf8CodePoint(text, at, length);
        if (c == '"') {
            json += "\\\"";
        } else if (c == '\\') {
            json += "\\\\";
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0) || IsHiddenCharacter(c)) {
            if (c > 0xFFFF) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        } else {
            json.append(text.substr(at, length));
        }
        at += length;
    }
}

// text as a JSON string.
inline std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    AppendJsonChars(json, text);
    json += '"';
    return json;
}

// The same written to out, for text of any length.
inline void WriteJsonString(std::ostream& out, std::string_view text)
{
    std::string json = "\"";
    AppendJsonChars(json, text, &out);
    json += '"';
    out << json;
}

// A document as nlohmann::json dumps it, with its strings escaped as
// JsonString escapes them: what it leaves raw can stand only inside strings.
inline std::string SafeJson(std::string_view dumped)
{
    std::string json;
    json.reserve(dumped.size());
    size_t plain = 0; // the start of the bytes not yet copied
    for (size_t at = 0; at < dumped.size();) {
        const size_t sequence = Utf8SequenceLength(dumped, at);
        const size_t length = std::max<size_t>(sequence, 1);
        const char32_t c = sequence == 0 ? 0 : Utf8CodePoint(dumped, at, length);
        if (c == 0x7F || (c >= 0x80 && c < 0xA0) || IsHiddenCharacter(c)) {
            json.append(dumped.substr(plain, at - plain));
            AppendJsonChars(json, dumped.substr(at, length));
            plain = at + length;
        }
        at += length;
    }
    json.append(dumped.substr(plain));
    return json;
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

// A pack's problems as `check --json` gives them: the members "problems",
// and "more_problems" when more were found than listed.
inline std::string ProblemsJson(const std::vector<PackProblem>& problems, int64_t more)
{
    std::string json = "\"problems\":[";
    for (size_t i = 0; i < problems.size(); ++i) {
        const PackProblem& problem = problems[i];
        json += (i == 0 ? "{\"level\":\"" : ",{\"level\":\"") +
                std::string(LevelName(problem.Level)) +
                "\",\"index\":" + std::to_string(problem.Index) +
                ",\"offset\":" + std::to_string(problem.Offset) +
                ",\"text\":" + JsonString(problem.Text) + '}';
    }
    json += ']';
    if (more > 0)
        json += ",\"more_problems\":" + std::to_string(more);
    return json;
}

// The first problems of a pack, up to ListedProblems, and a count of the rest.
struct ListedPackProblems
{
    std::vector<PackProblem> Listed;
    int64_t More = 0;
    int64_t DamagedTracks = 0;

    void Add(const PackProblem& problem, size_t most)
    {
        if (Listed.size() < most)
            Listed.push_back(problem);
        else
            ++More;
        // Problems come in entry order, those of one track together.
        if (!m_last || m_last->Level != problem.Level || m_last->Index != problem.Index)
            ++DamagedTracks;
        m_last = problem;
    }

private:
    std::optional<PackProblem> m_last;
};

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
    out << SafeJson(document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
        << '\n';
}

} // namespace trackmint
