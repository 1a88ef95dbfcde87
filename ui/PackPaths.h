#pragma once

#include <QString>

#include <string>

namespace trackmint {

// Paths as the core takes them (bytes: the file-name encoding on POSIX, UTF-8
// on Windows) and as the windows show them.
std::string PathBytes(const QString& path);
QString PathText(const std::string& path);

// The name of the pack to write: ".lvk" is added unless the name already
// ends in it, in any case.
QString WithLvkExtension(const QString& path);

// The folder that holds a chosen file, where the next file dialog starts.
QString FolderOf(const QString& file);

} // namespace trackmint
