// Files written whole or not at all: into a fresh temporary file beside the
// target, then renamed over it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace orbeline {

// Runs write on a new file next to path and renames it to path when write
// and the closing succeed; otherwise removes it. The temporary file is made
// with O_EXCL and O_NOFOLLOW, so nothing planted under its name is written
// through. Throws Fault naming path on failure.
void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace orbeline
