// Files written whole or not at all: into a fresh temporary file beside the
// target, then renamed over it; or, for "-", to standard output as a stream.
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
// allowed, its owner. The temporary file is hidden (".NAME.tmp-PID-N"), so
// no pattern of outputs matches it. Throws Fault naming path on failure.
//
// A path for which NamesStandardOutput holds is written to standard output
// as it comes: a stream cannot be replaced whole, so a failure leaves what
// was sent.
void WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& write);

// "-", or a path that leads to this process's own standard output where
// that is a stream (a pipe, a terminal, a socket, a device) rather than a
// regular file, which is replaced as any file is.
bool NamesStandardOutput(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP remove every temporary file of a
// write in progress and then end the process by the same signal, so an
// interrupted run leaves each target as it was. A signal ignored when the
// program started (nohup, a background job) stays ignored.
void RemoveTemporaryFilesOnEndSignals();

// Throws Fault naming output when it is the file input names, under another
// name, through links or as a hard link (same device and inode).
void RefuseInputAsOutput(const std::string& input, const std::string& output);

}  // namespace orbeline
