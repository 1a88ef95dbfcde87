#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trackmint {

// A code page that track names can be decoded from, for display. Names are
// bytes in whatever code page a pack's author used; the pack never says which.
class CodePage
{
public:
    // The page of a name such as "windows-1251", "cp866", "koi8-r",
    // "iso-8859-5" or "utf-8", in any case; nothing for a name that is not
    // known, or a page this system cannot decode.
    static std::optional<CodePage> Find(std::string_view name);
    // Every name Find knows, in a readable order.
    static std::vector<std::string_view> Names();
    // The page's own name for name or one of its aliases ("cp1251",
    // "win1251", "latin1", "koi8r", "ibm866", "utf8", a Windows number such
    // as "1251" or "cp28595"), ignoring case, "-" and "_"; nothing for a
    // name that is not known.
    static std::optional<std::string_view> Canonical(std::string_view name);
    // The aliases Canonical takes besides the names, each with its page.
    static std::vector<std::pair<std::string_view, std::string_view>> Aliases();
    // The name of the system's own page, as Names() spells it: the ANSI code
    // page of the user's locale on Windows, the locale's character set
    // elsewhere; "utf-8" when it is none of the known pages.
    static std::string_view SystemName();
    // The page that the names of one pack, taken all together, are written
    // in: "utf-8" when every name is valid UTF-8; otherwise the page that
    // uchardet is sure of; otherwise SystemName().
    static std::string_view Detect(const std::vector<std::string_view>& names);

    // Detect over names given one at a time, so that none need be kept:
    // Page() gives what Detect gives for all the names added.
    class Detection
    {
    public:
        void Add(std::string_view name);
        std::string_view Page() const;

    private:
        bool m_allUtf8 = true;
        bool m_sampleFull = false;
        std::string m_sample; // the first names, one to a line, up to 1 MiB
    };

    ~CodePage();
    CodePage(CodePage&& other) noexcept;
    CodePage& operator=(CodePage&& other) noexcept;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // The bytes as UTF-8 text. A byte that does not decode, and every byte of
    // a control character, shows as \xNN, and a backslash as \\, so the text
    // reads back unambiguously, as escaped names do.
    std::string Decode(std::string_view bytes) const;
    // Text as Decode gives it back in the page's bytes: \xNN is the byte NN
    // and \\ a backslash, so that EncodeDecoded(Decode(bytes)) is bytes again, and a
    // byte that starts no UTF-8 sequence stands for itself. Nothing when a
    // character has no byte in the page.
    std::optional<std::string> EncodeDecoded(std::string_view text) const;

    // Text in UTF-8 as this page writes it, for a name typed by the user.
    // Missing holds each character the page has no bytes for, once and in
    // the order met (a byte that is no UTF-8 as \xNN, and U+0000, which
    // would end a name); Bytes the rest.
    struct Encoded
    {
        std::string Bytes;
        std::vector<std::string> Missing;
    };
    Encoded Encode(std::string_view text) const;

private:
    struct Converter;

    CodePage(bool utf8, std::unique_ptr<Converter> converter);

    bool m_utf8;
    std::unique_ptr<Converter> m_converter;
    // What each byte decodes to, for Encode; empty for UTF-8, whose bytes
    // are taken as they are.
    std::vector<char32_t> m_characters;
};

} // namespace trackmint
