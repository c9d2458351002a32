// Files written whole or not at all: into a fresh temporary file beside the
// target, then renamed over it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace orbeline {

// Runs write on a new file next to the target and renames it over the target
// when write and the closing succeed; otherwise removes it. The target is
// path itself when path is a regular file or names nothing yet; a symbolic
// link is followed, so the file it leads to is replaced in its own folder and
// the link stays. A dangling link, a folder, a device, a FIFO or a socket is
// refused before anything is created, and left as it was. The temporary file
// is made with O_EXCL and O_NOFOLLOW, so nothing planted under its name is
// written through; a replaced file keeps its permission bits and, where
// allowed, its owner. Throws Fault naming path on failure.
void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

// Throws Fault naming output when it is the file input names, under another
// name, through links or as a hard link (same device and inode).
void RefuseInputAsOutput(const std::string& input, const std::string& output);

}  // namespace orbeline
