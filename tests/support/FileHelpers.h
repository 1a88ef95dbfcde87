#pragma once

#include "runtime/ByteFile.h"

#include <string>

namespace trackmint::testing {

// Deletes a file, raising the IoError the system's error gives.
void RemoveFile(const std::string& path);
// The folder the process runs in.
std::string CurrentFolder();
// True when no byte is left to read; reads one when there is.
bool AtEnd(InputFile& file);

} // namespace trackmint::testing
