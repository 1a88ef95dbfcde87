/*
 * Installs the program's translator for the locale from ":/i18n" and, only when that one loads,
 * Qt's base translator for the same language from Qt's translations folder.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace trackmint {

Translations::Translations(const QLocale& locale)
{
    if (!m_own.load(locale, QStringLiteral("trackmint"), QStringLiteral("_"),
                    QStringLiteral(":/i18n")))
        return;
    QCoreApplication::installTranslator(&m_own);
    if (m_qt.load(QLocale(m_own.language()), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
}

} // namespace trackmint
