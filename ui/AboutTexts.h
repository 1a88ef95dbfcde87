#pragma once

#include <QtGlobal>

// The About window's lines. The contact lines stay placeholders until the
// project publishes an address.
// They are translated in the About window's context.
namespace trackmint::AboutTexts {

inline constexpr const char* Credit =
    QT_TRANSLATE_NOOP("trackmint::TForm2", "Trackmint 1.0 (c) 2026 the Trackmint developers");
inline constexpr const char* Email =
    QT_TRANSLATE_NOOP("trackmint::TForm2", "E-mail: not yet published");
inline constexpr const char* Messenger =
    QT_TRANSLATE_NOOP("trackmint::TForm2", "Messenger: not yet published");
inline constexpr const char* Web = QT_TRANSLATE_NOOP("trackmint::TForm2", "Web: not yet published");

} // namespace trackmint::AboutTexts
