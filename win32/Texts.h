#pragma once

#include "view/Texts.h"
#include "win32/TextIds.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace trackmint {

// The program's texts in one language, from the string tables of its
// resources: Russian or English, whichever the user's language is. The texts
// the view composes find theirs by context and English, as the Qt program
// finds them in its translation.
class TextTable : public Translator
{
public:
    explicit TextTable(LANGID language);

    // English unless the user's UI language is Russian.
    static TextTable ForUser();

    bool IsRussian() const { return m_russian; }
    // The text of id; English where this language has none.
    std::wstring Get(unsigned id) const;
    // The plural form of id for count, with %n replaced by it.
    std::wstring Plural(unsigned id, int64_t count) const;

    std::string Translate(const Text& text) const override;
    std::string Plural(const Text& text, int64_t count) const override;
    // The string table's id of a text of the view; nothing where the tables
    // lack it, and the English is then shown.
    std::optional<unsigned> IdOf(const Text& text) const;

private:
    bool m_russian;
    std::map<std::pair<std::string_view, std::string_view>, unsigned> m_ids;
};

// UTF-8, as the core's texts and paths are, for the windows; a byte that is
// no UTF-8 shows as the replacement character.
std::wstring WideText(std::string_view utf8);

// Replaces %1, %2, ... with args in order.
std::wstring FormatText(std::wstring text, const std::vector<std::wstring>& args);

} // namespace trackmint
