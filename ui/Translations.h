#pragma once

#include <QLocale>
#include <QTranslator>

namespace trackmint {

// The program's own texts and Qt's, in the language of a locale, for as long
// as this lives. Qt's are loaded only in the language that ours were found
// in, so that a locale the program has no translation for keeps every text,
// Qt's dialogs included, in English.
class Translations
{
public:
    explicit Translations(const QLocale& locale);

    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    bool Loaded() const { return !m_own.isEmpty(); }

private:
    QTranslator m_own;
    QTranslator m_qt;
};

} // namespace trackmint
