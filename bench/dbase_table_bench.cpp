// Time and memory of the area database at 50,000 records on the real file system: build it,
// then one conversion-like session (open, walk resetting CONVERTED, walk again setting some,
// append 1,000, close), then an open that has to rebuild a deleted index.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "concord/area_database.h"
#include "dbase/dbase_table.h"
#include "platform/host_system.h"
#include "platform/posix/host.h"

namespace {

const dbase::DbaseLayout& kAreas = concord::area_table_layout();

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long max_rss_kb() {
  // On Linux this is the process's highest resident size so far, in kilobytes; it never falls.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Runs `phase` in a child process and prints its time and its peak memory above the start.
template <class Phase>
void measure(const char* what, Phase phase) {
  // The child starts with the parent's memory, so this baseline is subtracted from its peak below.
  const long rss_at_start = max_rss_kb();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    phase();
    // Leaves without flushing stdio, so lines the parent still holds in its buffer are not printed
    // twice.
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  // Fills usage for this one child, so no phase's peak carries over into the next.
  wait4(pid, &status, 0, &usage);
  std::printf("%-36s %.3f s, peak %ld KB above the start\n", what, seconds_since(start),
              usage.ru_maxrss - rss_at_start);
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t records = argc > 1 ? static_cast<std::uint32_t>(std::stoul(argv[1])) : 50000;
  // A writable array, because mkdtemp replaces the X's in place; the paths below need the finished
  // name.
  char dir[] = "/tmp/korvalin-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const dbase::DbaseFiles files{std::string(dir) + "/AREAS.FDD", std::string(dir) + "/AREAS.FDI"};
  const auto host_fs = platform::host_file_system();
  platform::FileSystem& fs = *host_fs;
  platform::HostClock clock;

  // Each phase runs in its own process, so only the files in dir pass from one to the next; their
  // order matters.
  measure("build (create, append all, close):", [&] {
    auto table = dbase::DbaseTable::create(fs, files, kAreas, clock);
    for (std::uint32_t r = 1; r <= records; ++r) {
      table.append_blank();
      table.set_text("AREATAG", "AREA." + std::to_string(r));
      // Scatters the board numbers: record 12 gets 95028, record 13 gets 2948. 7919 shares no
      // factor with 99999, so numbers don't repeat at the default 50,000 records.
      table.set_number("CBOARD", (r * 7919) % 99999);
      table.set_logical("CONVERTED", true);
    }
    table.close();
  });
  measure("open, walk twice, append 1000, close:", [&] {
    auto table = dbase::DbaseTable::open(fs, files, kAreas, clock);
    for (table.go_top(); !table.at_end(); table.skip()) table.set_logical("CONVERTED", false);
    std::uint32_t seen = 0;
    // Sets the flag on every second record. Both conditions hold for the data built above; they
    // are there so that a text and a number are read too.
    for (table.go_top(); !table.at_end(); table.skip())
      if (++seen % 2 == 0 && table.get_text("AREATAG")[0] == 'A')
        table.set_logical("CONVERTED", table.get_number("CBOARD") >= 0);
    for (std::uint32_t r = 1; r <= 1000; ++r) {
      table.append_blank();
      table.set_text("AREATAG", "NEW." + std::to_string(r));
      // Counts down from 99998 to 98999.
      table.set_number("CBOARD", 99999 - r);
      table.set_logical("CONVERTED", true);
    }
    table.close();
  });
  // With the index gone, the next open has only the table to rebuild it from.
  std::filesystem::remove(files.index);
  measure("open rebuilding the index, close:", [&] {
    auto table = dbase::DbaseTable::open(fs, files, kAreas, clock);
    if (!table.index_rebuilt()) std::printf("index NOT rebuilt\n");
    table.close();
  });
  // The table now includes the 1,000 appended records.
  std::printf("table %ju bytes, index %ju bytes\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(files.table)),
              static_cast<std::uintmax_t>(std::filesystem::file_size(files.index)));
  std::filesystem::remove_all(dir);
  return 0;
}
