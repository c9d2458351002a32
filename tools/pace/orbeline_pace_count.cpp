// orbeline-pace-count: measures the event table of the time model and
// prints it as C++ rows for src/driver/pace.cpp and as a Markdown table.
//   orbeline-pace-count [--maps DIR] [--seeds N] [--frames N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "event_count.h"

using namespace orbeline;

// Returns 0 after printing both tables, 2 for bad usage and 1 when counting throws. Printing
// starts only once CountEvents has returned, so a failed count leaves standard output empty.
int main(int argc, char** argv) {
  std::string maps = ORBELINE_ASSETS;
  int seeds = 5, frames = 40;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option in last place has no value to take and falls through to the usage message.
    if (i + 1 < argc && arg == "--maps") {
      maps = argv[++i];
    } else if (i + 1 < argc && arg == "--seeds") {
      // Text that is no number becomes 0, which renders no scene and ends in the exception
      // CountEvents throws for an event without occurrences.
      seeds = std::atoi(argv[++i]);
    } else if (i + 1 < argc && arg == "--frames") {
      frames = std::atoi(argv[++i]);
    } else {
      std::fputs("usage: orbeline-pace-count [--maps DIR] [--seeds N] [--frames N]\n", stderr);
      return 2;
    }
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const EventTable table = CountEvents(maps, seeds, frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("// %d seeds x %d scenes, maps from %s (%.1f s)\n", seeds, frames, maps.c_str(), seconds);
    std::printf("//                 ");
    for (int k = 0; k < opKinds; ++k) std::printf("%10s", OpName(Op(k)));
    std::printf("\n");
    for (int e = 0; e < eventKinds; ++e) {
      std::printf("    /* %-14s */ {", EventName(Event(e)));
      // Eight characters and the separator's two match the ten of a heading above. Two decimals
      // round a mean by up to 0.005, which the tolerance in event_table_test.cpp allows for.
      for (int k = 0; k < opKinds; ++k) std::printf("%8.2f%s", table.ops[e][k], k + 1 < opKinds ? ", " : "");
      std::printf("},\n");
    }
    std::printf("\n| event | count |");
    for (int k = 0; k < opKinds; ++k) std::printf(" %s |", OpName(Op(k)));
    std::printf("\n|---|---:|");
    for (int k = 0; k < opKinds; ++k) std::printf("---:|");
    std::printf("\n");
    for (int e = 0; e < eventKinds; ++e) {
      // The cast matches %llu on platforms where uint64_t is unsigned long.
      std::printf("| %s | %llu |", EventName(Event(e)), static_cast<unsigned long long>(table.events[e]));
      for (int k = 0; k < opKinds; ++k) std::printf(" %.2f |", table.ops[e][k]);
      std::printf("\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbeline-pace-count: %s\n", e.what());
    return 1;
  }
  return 0;
}
