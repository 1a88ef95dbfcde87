#pragma once

// The About window's lines. The contact lines stay placeholders until the
// project publishes an address.
namespace trackmint::AboutTexts {

inline constexpr const char* Credit = "Trackmint 1.0 (c) 2026 the Trackmint developers";
inline constexpr const char* Email = "E-mail: not yet published";
inline constexpr const char* Messenger = "Messenger: not yet published";
inline constexpr const char* Web = "Web: not yet published";

} // namespace trackmint::AboutTexts
