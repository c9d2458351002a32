// The few things the rest of the program asks of the operating system about
// its files, its environment and its threads, so that nothing outside the
// platform names a system call or a system header.
#pragma once

#include <atomic>
#include <string>

namespace orbeline {

// Whether the path names anything; a fault other than its absence counts as
// there, so that opening it says what is wrong.
bool PathExists(const std::string& path);
// The current folder by its absolute name, or "." where the system cannot
// say.
std::string CurrentFolderName();
// The folder of the running program, or empty where the system cannot say.
std::string ProgramFolder();
// The environment variable's value; empty when it is not set.
std::string EnvironmentValue(const char* name);
// For a texture map that the current folder lacks: when the current folder
// is a source checkout's root, whose shipped maps lie in assets/, how to
// run the program there; else empty. In the browser the file system is the
// page's own, with no folder to name.
std::string MissingMapHint(const std::string& mapName);
// Names the calling thread as tools (top -H) show it, where the system can.
void NameThisThread(const char* name);
// value.wait(seen) and value.notify_all() / notify_one(): a sleep until the
// value is woken, which returns at once when it no longer holds seen and
// may return early, so callers check again. In the browser the standard
// library's wait only polls with a backoff of up to 8 ms between looks, so
// there it sleeps on the value's address (in a worker; the page's own
// thread may not sleep and watches).
void WaitWhile(const std::atomic<unsigned>& value, unsigned seen);
void WaitWhile(const std::atomic<int>& value, int seen);
void WakeAll(std::atomic<unsigned>& value);
void WakeOne(std::atomic<int>& value);

}  // namespace orbeline
