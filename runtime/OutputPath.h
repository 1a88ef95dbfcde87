#pragma once

#include <string>

namespace trackmint {

// The path a merge writes its output at, resolved once before anything is
// written. A symbolic link is followed to its end, so that the new pack
// replaces the file the link leads to, in that file's folder, and the link
// stays; a path without a link is given back as it is. Refused with
// OutputInSystemFolder when the path, a link on the way or the folder it ends
// in lies in /dev or /proc (so "/dev/stdout" is never replaced by a file),
// and with OutputNotAFile when it ends at anything but a regular file or a
// new name: a folder, a device, a FIFO, a socket or a loop of links. On
// Windows the path is given back as it is.
std::string ResolveOutputPath(const std::string& path);

} // namespace trackmint
