/*
 * Reads and writes the pack.json manifest: a strict JSON object with at most one member per level,
 * each an array of track objects with "file", "name" and "name_hex", while ManifestPathProblem
 * checks each file path. ManifestReader parses byte by byte with one byte of lookahead and a line
 * and column for its messages, turning each track's name into bytes from "name_hex" or by encoding
 * "name" in the code page. ManifestWriter sends text to its sink as it goes, so calls must run
 * BeginLevel, that level's Track calls, and so on, then End once. Its m_level and m_firstTrack
 * decide which brackets and commas close the previous piece.
 */
#include "merge/Manifest.h"

#include "runtime/ByteFile.h"
#include "runtime/CodePage.h"
#include "runtime/Hex.h"
#include "runtime/IoError.h"
#include "runtime/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace trackmint {

namespace {

// text, valid UTF-8, as a JSON string.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // The test needs the unsigned value: with a signed char, every byte from 0x80 up would be
        // negative and would also be escaped as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            quoted += "\\u00";
            AppendHexByte(quoted, byte);
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

bool IsReservedOnWindows(std::string_view part)
{
    // The name before its first dot, in any case: CON, con.txt and Nul.x.y
    // all stand for devices.
    std::string base(part.substr(0, part.find('.')));
    // Trailing spaces are dropped too, so "CON .txt" still matches CON.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    // Uppercases ASCII letters only and leaves other bytes untouched, whatever the locale.
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    constexpr std::array<std::string_view, 6> devices = {"CON", "PRN",    "AUX",
                                                         "NUL", "CONIN$", "CONOUT$"};
    if (std::find(devices.begin(), devices.end(), base) != devices.end())
        return true;
    // COM0 to COM9 and LPT0 to LPT9, also with the superscript digits.
    if (base.starts_with("COM") || base.starts_with("LPT")) {
        // Everything after the three letters must be one ASCII digit or one of the three two-byte
        // sequences listed. "COM10" leaves "10" and is allowed, while "lpt3.log" becomes "LPT3"
        // and is reserved.
        const std::string_view digit = std::string_view(base).substr(3);
        return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
               digit == "\xC2\xB2" || digit == "\xC2\xB3";
    }
    return false;
}

// Reads the manifest one byte at a time through the file's buffer, knowing
// where it is for messages. Only the tracks read are kept.
class ManifestReader
{
public:
    // Keeps references to file and page, so both must outlive the reader.
    ManifestReader(InputFile& file, const CodePage& page, std::string_view pageName)
        : m_file(file), m_page(page), m_pageName(pageName)
    {
    }

    Manifest Read()
    {
        Manifest manifest;
        // The byte order mark that Windows' editors put before UTF-8.
        if (Peek() == 0xEF) {
            Get();
            if (Get() != 0xBB || Get() != 0xBF)
                Fail("expected '{'");
        }
        SkipSpace();
        if (Peek() < 0)
            Fail("the file is empty");
        Expect('{', "'{'");
        // Marks each level once it is read, so a level can be given at most once. A level that is
        // left out keeps an empty vector.
        PerLevel<bool> seen{};
        SkipSpace();
        if (Peek() == '}') {
            Get();
        } else {
            for (;;) {
                SkipSpace();
                const std::string key = Key();
                const auto level = std::find_if(TrackLevels.begin(), TrackLevels.end(),
                                                [&](TrackLevel l) { return LevelName(l) == key; });
                if (level == TrackLevels.end())
                    Fail("unknown member " + Quoted(key) +
                         "; the levels are easy, medium and hard");
                if (seen[LevelIndex(*level)])
                    Fail(Quoted(key) + " given twice");
                seen[LevelIndex(*level)] = true;
                ReadLevel(*level, manifest[LevelIndex(*level)]);
                // After a ',' the loop reads another key, so a trailing comma fails in Key rather
                // than being accepted.
                if (!NextMember('}'))
                    break;
            }
        }
        SkipSpace();
        // Only whitespace may follow the closing brace. Get runs before Fail so that the column
        // points at the extra byte.
        if (Peek() >= 0) {
            Get();
            Fail("more after the end of the manifest");
        }
        return manifest;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        // The line and column are those of the last byte consumed, counted in bytes.
        throw IoError(IoCode::System,
                      std::string(IoTextBadManifest) + ": line " + std::to_string(m_line) +
                          ", column " + std::to_string(m_column) + ": " + what,
                      m_file.Path());
    }

    [[noreturn]] void FailTrack(TrackLevel level, size_t index, const std::string& what) const
    {
        // Names a track by its level and its 1-based place, since its fields are checked only
        // after the whole object is read.
        throw IoError(IoCode::System,
                      std::string(IoTextBadManifest) + ": " + std::string(LevelName(level)) + " " +
                          std::to_string(index + 1) + ": " + what,
                      m_file.Path());
    }

    // The next byte, or -1 at the end of the file.
    int Peek()
    {
        // m_next caches one byte, and NotRead means none is cached. Only ReadBeyondEnd becomes
        // AtEnd; any other read error propagates.
        if (m_next == NotRead) {
            try {
                m_next = m_file.ReadByte();
            } catch (const IoError& error) {
                if (error.Code() != IoCode::ReadBeyondEnd)
                    throw;
                m_next = AtEnd;
            }
        }
        return m_next;
    }

    int Get()
    {
        const int c = Peek();
        // AtEnd stays cached, so every later Peek also returns -1 without reading again.
        if (c != AtEnd)
            m_next = NotRead;
        // The column is reset to 0 at a newline, so the first byte of a line is column 1.
        if (c == '\n') {
            ++m_line;
            m_column = 0;
        } else {
            ++m_column;
        }
        return c;
    }

    void SkipSpace()
    {
        for (int c = Peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = Peek())
            Get();
    }

    void Expect(char wanted, const char* what)
    {
        SkipSpace();
        // The cast makes any wanted char comparable with Peek's 0 to 255 range.
        if (Peek() != static_cast<unsigned char>(wanted)) {
            Get();
            Fail(std::string("expected ") + what);
        }
        Get();
    }

    // After a member or an item: true when a ',' says that another follows,
    // false at close.
    bool NextMember(char close)
    {
        SkipSpace();
        const int c = Get();
        if (c == ',')
            return true;
        if (c == static_cast<unsigned char>(close))
            return false;
        Fail(std::string("expected ',' or '") + close + "'");
    }

    std::string Key()
    {
        // The caller has already skipped whitespace, so the quote must be the very next byte.
        if (Peek() != '"') {
            Get();
            Fail("expected a member name in double quotes");
        }
        std::string key = String();
        Expect(':', "':'");
        SkipSpace();
        return key;
    }

    // A string from its opening quote on, as UTF-8.
    std::string String()
    {
        // Consumes the opening quote, which the caller has checked.
        Get();
        std::string text;
        for (;;) {
            const int c = Get();
            if (c < 0)
                Fail("a string is not closed");
            if (c == '"')
                break;
            // Raw bytes below 0x20 are refused, as JSON requires.
            if (c < 0x20)
                Fail("a control character inside a string; write it as \\u00XX");
            if (c != '\\') {
                // Raw bytes, including non-ASCII ones, are copied unchecked here and validated
                // together at the end.
                text += static_cast<char>(c);
                continue;
            }
            const int escape = Get();
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                text += static_cast<char>(escape);
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                uint32_t code = Unit();
                if (code >= 0xD800 && code < 0xDC00) {
                    if (Get() != '\\' || Get() != 'u')
                        Fail("a \\u escape of a high surrogate without its low one");
                    const uint32_t low = Unit();
                    if (low < 0xDC00 || low >= 0xE000)
                        Fail("a \\u escape of a high surrogate without its low one");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    Fail("a \\u escape of a low surrogate alone");
                }
                AppendUtf8(text, static_cast<char32_t>(code));
                break;
            }
            default:
                Fail("an unknown escape in a string");
            }
        }
        // Checks the whole text, so invalid raw bytes are caught even though each was copied on
        // its own.
        if (!IsUtf8(text))
            Fail("a string that is not UTF-8");
        return text;
    }

    uint32_t Unit()
    {
        uint32_t code = 0;
        // Exactly four digits are read, most significant first: "00e9" gives 0xE9. AtEnd is mapped
        // to -1 before the cast, so the end of the file never reaches HexDigitValue.
        for (int i = 0; i < 4; ++i) {
            const int c = Get();
            const int digit = c == AtEnd ? -1 : HexDigitValue(static_cast<char>(c));
            if (digit < 0)
                Fail("a \\u escape needs four hexadecimal digits");
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        return code;
    }

    void ReadLevel(TrackLevel level, std::vector<ManifestTrack>& tracks)
    {
        if (Peek() != '[') {
            Get();
            Fail(Quoted(LevelName(level)) + " must be an array of tracks");
        }
        Get();
        SkipSpace();
        if (Peek() == ']') {
            Get();
            return;
        }
        do {
            SkipSpace();
            // Passing the current size gives each track its 0-based place within the level, which
            // messages show as a 1-based number.
            tracks.push_back(ReadTrack(level, tracks.size()));
        } while (NextMember(']'));
    }

    ManifestTrack ReadTrack(TrackLevel level, size_t index)
    {
        if (Peek() != '{') {
            Get();
            Fail(std::string(LevelName(level)) + " " + std::to_string(index + 1) +
                 " must be an object with \"file\" and \"name_hex\" or \"name\"");
        }
        Get();
        std::optional<std::string> file;
        std::optional<std::string> name;
        std::optional<std::string> hex;
        SkipSpace();
        if (Peek() == '}') {
            Get();
        } else {
            do {
                SkipSpace();
                const std::string key = Key();
                // The member name selects which optional to fill. has_value then catches a member
                // given twice, and the members may come in any order.
                std::optional<std::string>* field = key == "file"       ? &file
                                                    : key == "name"     ? &name
                                                    : key == "name_hex" ? &hex
                                                                        : nullptr;
                if (field == nullptr)
                    Fail("unknown member " + Quoted(key) +
                         "; a track has \"file\", \"name\" and \"name_hex\"");
                if (field->has_value())
                    Fail(Quoted(key) + " given twice");
                if (Peek() != '"') {
                    Get();
                    Fail(Quoted(key) + " must be a string");
                }
                *field = String();
            } while (NextMember('}'));
        }

        // Runs after the object has closed, so a missing member is reported for the whole track.
        if (!file)
            FailTrack(level, index, "\"file\" is missing");
        if (const std::string problem = ManifestPathProblem(*file); !problem.empty())
            FailTrack(level, index, "\"file\" " + Quoted(*file) + " " + problem);
        ManifestTrack track{std::move(*file), {}};
        // When both are given, "name_hex" wins: "name" is still parsed but never encoded, so a
        // character the page cannot write does no harm.
        if (hex) {
            std::optional<std::string> bytes = BytesOfHex(*hex);
            if (!bytes)
                FailTrack(level, index, "\"name_hex\" is not pairs of hexadecimal digits");
            track.Name = std::move(*bytes);
        } else if (name) {
            std::optional<std::string> bytes = m_page.EncodeDecoded(*name);
            if (!bytes)
                FailTrack(level, index,
                          "\"name\" has a character that " + std::string(m_pageName) +
                              " cannot write; give \"name_hex\" instead");
            track.Name = std::move(*bytes);
        } else {
            FailTrack(level, index, "\"name_hex\" or \"name\" is missing");
        }
        if (track.Name.find('\0') != std::string::npos)
            FailTrack(level, index, "the name holds a 0 byte, which would end it in the pack");
        return track;
    }

    static constexpr int NotRead = -2;
    static constexpr int AtEnd = -1;
    static constexpr std::string_view IoTextBadManifest = "Not a valid manifest";

    InputFile& m_file;
    const CodePage& m_page;
    std::string_view m_pageName;
    int m_next = NotRead;
    // Lines count from 1. Column 0 means nothing on the line has been read yet.
    int64_t m_line = 1;
    int64_t m_column = 0;
};

} // namespace

void ManifestWriter::BeginLevel(TrackLevel level)
{
    // The first call opens the object. Later calls close the previous array: as "]" right after
    // its '[' when it had no tracks, giving "[]", or on a line of its own otherwise. The ",\n"
    // then separates the levels.
    std::string text = m_level < 0 ? "{\n" : std::string(m_firstTrack ? "]" : "\n  ]") + ",\n";
    text += "  \"" + std::string(LevelName(level)) + "\": [";
    m_sink(text);
    // A value below 0 means no level has begun yet, which End and the first BeginLevel both test.
    m_level = static_cast<int>(LevelIndex(level));
    m_firstTrack = true;
}

void ManifestWriter::Track(std::string_view file, std::string_view text, std::string_view bytes)
{
    // The first track of a level starts a new line, and each later one adds a comma first. file
    // and text go through Quoted, so they must already be UTF-8. The hex of bytes needs no
    // escaping.
    m_sink(std::string(m_firstTrack ? "\n" : ",\n") + "    {\"file\": " + Quoted(file) +
           ", \"name\": " + Quoted(text) + ", \"name_hex\": \"" + HexOf(bytes) + "\"}");
    m_firstTrack = false;
}

void ManifestWriter::End()
{
    // With no level begun, writes an empty object; otherwise closes the last array and then the
    // object.
    m_sink(m_level < 0 ? "{\n}\n" : std::string(m_firstTrack ? "]" : "\n  ]") + "\n}\n");
}

Manifest ReadManifest(InputFile& file, const CodePage& page, std::string_view pageName)
{
    // The reader lives only for this call, and a parse error leaves through an IoError.
    return ManifestReader(file, page, pageName).Read();
}

std::string ManifestPathProblem(std::string_view file)
{
    // Returns the first problem found, in the order checked here.
    if (file.empty())
        return "is empty";
    if (file.front() == '/')
        return "is an absolute path; a file inside the folder is named relative to it";
    // The characters are checked over the whole string before it is split into parts.
    if (file.find_first_of("\\:*?\"<>|") != std::string_view::npos)
        return "has one of \\ : * ? \" < > |; parts of a path are joined by '/'";
    // begin may equal the size, so a trailing '/' yields an empty last part and is refused, as is
    // "a//b". For "easy/x.track", the first pass takes "easy" and sets begin to 5. The second pass
    // takes "x.track" and sets begin to 13, past the size of 12.
    for (size_t begin = 0; begin <= file.size();) {
        // min turns npos, meaning no further '/', into the end of the string.
        const size_t end = std::min(file.find('/', begin), file.size());
        const std::string_view part = file.substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..")
            return "is not a path inside the folder";
        if (std::any_of(part.begin(), part.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            return "has a control character";
        // part cannot be empty here because of the check above, so back() is valid.
        if (part.back() == '.' || part.back() == ' ')
            return "has a part that ends in a dot or a space, which Windows drops";
        if (IsReservedOnWindows(part))
            return "has a part that Windows reserves for a device";
        begin = end + 1;
    }
    // An empty string means the path is acceptable.
    return {};
}

} // namespace trackmint
