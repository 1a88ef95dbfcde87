/*
 * Gives the windows' common font, and sets label texts so that the label resizes to fit.
 */
#include "ui/FormLook.h"

#include <QFontDatabase>
#include <QLabel>

namespace trackmint {

QFont FormFont()
{
    const QString preferred = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(preferred)
                     ? QFont(preferred)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Applied to either choice, so the system font's own size and style are dropped.
    font.setPointSize(8);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

void SetAutoSizeText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace trackmint
