#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace trackmint {

// Paths as the core takes them (bytes: the file-name encoding on POSIX, UTF-8
// on Windows) and as the windows show them.
std::string PathBytes(const QString& path);
QString PathText(const std::string& path);

// A pack's name ends in ".lvk", in any case.
bool IsPackName(const QString& path);

// The name of the pack to write: ".lvk" is added unless the name already
// ends in it, in any case.
QString WithLvkExtension(const QString& path);

// The folder that holds a chosen file, where the next file dialog starts.
QString FolderOf(const QString& file);

// File names in the order people count: digit runs compare as numbers
// ("2.lvk" before "10.lvk"), letters without regard to case. Names that
// differ only in case or leading zeros still have a fixed order.
bool NaturalLess(const QString& a, const QString& b);

// The packs directly inside folder (not in its subfolders), in natural order
// of their names; none when the folder cannot be read.
QStringList PacksInFolder(const QString& folder);

} // namespace trackmint
