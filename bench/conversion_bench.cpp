// Time and peak memory of a whole conversion by the real program, at 5,000 and 50,000 FMail
// areas: structured layout, board numbers kept through the area database, a log file. Each size
// is its own installation with its own copy of the program (the area database lives beside it).
// The first run creates the database; the second run, the everyday case, is the one measured.
// One more second run at 50,000 areas goes in-process through the host's file system with every
// write call counted per file, in plain mode on a fixed clock. Before it, the real program's
// second run at 50,000 areas with its standard output in a file is timed against io_replay (its
// system calls with no conversion in between: the floor) and against the same run without output.
//
//   conversion_bench [REPEATS]       best of REPEATS second runs per size (3)
//   conversion_bench --prepare DIR N  only write an installation of N areas into DIR (for
//                                     profiling: cd DIR && ./korvalin /NOWAIT)
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

#include "app/main_routine.h"
#include "platform/file_system_wrapper.h"
#include "platform/host_system.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kRecordSize = 405;
constexpr int kEchoGroups = 6;
// Directory and parent record per group: the echo groups and the netmail group NET.
constexpr long kDirectoryRecords = 2 * (kEchoGroups + 1);
constexpr long kNetmailBoards = 1;

const char* const kGroupNames[kEchoGroups] = {"FidoNet echoes", "fsxNet",          "AmigaNet",
                                              "Local areas",    "Regional echoes", "Files"};
const char* const kTagPrefixes[kEchoGroups] = {"FIDO.",  "FSX.", "AMIGA.",
                                               "LOCAL.", "R50.", "FILE."};

// FMail files of `count` areas: mostly own message bases (JAM paths), every tenth one a Hudson
// board, spread over six groups, with varying security levels.
void write_installation_fmail(const std::string& fmail_dir, long count) {
  support::FmailConfig cfg;
  cfg.hudson_path = "/bbs/msgbase/";
  for (int g = 0; g < kEchoGroups; ++g)
    cfg.group_names[static_cast<std::size_t>(g)] = kGroupNames[g];
  support::FmailAka aka;
  aka.address = {2, 280, 1, 0};
  aka.netmail_board = 1;
  aka.board_name = "Netmail";
  cfg.akas.push_back(aka);

  support::FmailAreaFile ar;
  ar.areas.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    const int group = static_cast<int>((i * 7 + i / 100) % kEchoGroups);
    support::FmailArea area;
    area.tag = std::string(kTagPrefixes[group]) + "AREA" + std::to_string(10000 + i);
    area.comment = std::string(kGroupNames[group]) + ": discussion area " + std::to_string(i);
    if (i % 10 == 0) {
      area.board = static_cast<std::uint16_t>(2 + (i / 10) % 199);
    } else {
      area.path = "/bbs/jam/" + std::to_string(group) + "/area" + std::to_string(i);
      area.base_kind = 1;
    }
    area.group = static_cast<char>('A' + group);
    area.origin = "Korvalin bench BBS, Somewhere (2:280/1)";
    area.qwk_name = "AREA" + std::to_string(i);
    area.options.security[0].level = static_cast<std::uint16_t>(10 + (i % 9) * 10);
    ar.areas.push_back(area);
  }
  support::write_fmail(*platform::host_file_system(), fmail_dir + "/", cfg, ar);
}

// An installation in `dir`: the program, KORVALIN.INI (CR LF), fmail/ and concord/.
void make_installation(const std::string& dir, long count) {
  fs::create_directories(dir + "/fmail");
  fs::create_directories(dir + "/concord");
  fs::copy_file(KV_BINARY, dir + "/korvalin");
  std::ofstream(dir + "/KORVALIN.INI", std::ios::binary)
      << "[SETTINGS]\r\nFMAIL=FMAIL\r\nCONCORD=CONCORD\r\nKEEPBOARDNUMBERS=YES\r\n"
         "LOGNAME=KORVALIN.LOG\r\nSTRUCTURED=YES\r\n";
  write_installation_fmail(dir + "/fmail", count);
}

struct RunResult {
  double seconds = 0;
  long max_rss_kb = 0;
};

// Where a batch run's standard output goes.
enum class Output {
  kNull,  // /dev/null
  kFile,  // a file in the installation, emptied first
  kNone,  // /dev/null opened for reading only: every write fails, the program drops its lines
};

// One batch run in `dir` of `program` with the argument `arg` (the installation's own korvalin,
// `/NOWAIT`, unless given): standard input /dev/null.
RunResult run_once(const std::string& dir, Output output = Output::kNull, std::string program = {},
                   std::string arg = "/NOWAIT") {
  const std::string output_file = dir + "/stdout.txt";
  if (program.empty()) program = dir + "/korvalin";
  std::string arg0 = fs::path(program).filename().string();
  char* args[] = {arg0.data(), arg.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int out = output == Output::kFile
                        ? open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                    : output == Output::kNone ? open("/dev/null", O_RDONLY)
                                              : null;
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setsid();  // no controlling terminal, as in cron
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(program.c_str(), args);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  RunResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.max_rss_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arg0 + " in " + dir + " failed, status " + std::to_string(status));
  return result;
}

void check_boards(const std::string& dir, long count) {
  const std::uintmax_t size = fs::file_size(dir + "/concord/MAREAS.DAT");
  const std::uintmax_t want =
      static_cast<std::uintmax_t>(kDirectoryRecords + kNetmailBoards + count);
  if (size != want * kRecordSize)
    throw std::runtime_error(dir + "/concord/MAREAS.DAT holds " + std::to_string(size) +
                             " bytes, expected " + std::to_string(want) + " records of 405");
}

struct SizeResult {
  RunResult first;   // creates the area database
  RunResult second;  // best time, highest peak
};

SizeResult measure(const std::string& root, long count, int repeats) {
  const std::string dir = root + "/areas-" + std::to_string(count);
  make_installation(dir, count);
  SizeResult result;
  result.first = run_once(dir);
  check_boards(dir, count);
  for (int r = 0; r < repeats; ++r) {
    const RunResult run = run_once(dir);
    check_boards(dir, count);
    if (r == 0 || run.seconds < result.second.seconds) result.second.seconds = run.seconds;
    if (run.max_rss_kb > result.second.max_rss_kb) result.second.max_rss_kb = run.max_rss_kb;
  }
  std::printf("%6ld areas: first run %.3f s (peak %ld KB), second run %.3f s (peak %ld KB)\n",
              count, result.first.seconds, result.first.max_rss_kb, result.second.seconds,
              result.second.max_rss_kb);
  std::fflush(stdout);
  return result;
}

// A handle of the real file system that counts its write calls.
template <class Wrapper>
class Counted : public Wrapper {
 public:
  template <class Interface>
  Counted(std::unique_ptr<Interface> inner, long& writes)
      : Wrapper(std::move(inner)), writes_(writes) {}
  platform::Status write(std::span<const std::uint8_t> from) override {
    ++writes_;
    return Wrapper::write(from);
  }

 private:
  long& writes_;
};

// The host's file system with the write calls of every handle counted by the path it was opened
// by (a replacement under its target's path).
class CountingFileSystem : public platform::FileSystemWrapper {
 public:
  explicit CountingFileSystem(platform::FileSystem& real) : FileSystemWrapper(real) {}

  std::map<std::string, long> writes;

  platform::Result<std::unique_ptr<platform::File>> open_read(const std::string& path) override {
    return counted(FileSystemWrapper::open_read(path), path);
  }
  platform::Result<std::unique_ptr<platform::File>> open_update(const std::string& path) override {
    return counted(FileSystemWrapper::open_update(path), path);
  }
  platform::Result<std::unique_ptr<platform::File>> open_exclusive(
      const std::string& path) override {
    return counted(FileSystemWrapper::open_exclusive(path), path);
  }
  platform::Result<std::unique_ptr<platform::File>> open_append(const std::string& path) override {
    return counted(FileSystemWrapper::open_append(path), path);
  }
  platform::Result<std::unique_ptr<platform::File>> open_append_now(
      const std::string& path) override {
    return counted(FileSystemWrapper::open_append_now(path), path);
  }
  platform::Result<std::unique_ptr<platform::ReplacementFile>> create_replacement(
      const std::string& target) override {
    auto made = FileSystemWrapper::create_replacement(target);
    if (!made) return made.error();
    return std::unique_ptr<platform::ReplacementFile>(
        std::make_unique<Counted<platform::ReplacementFileWrapper>>(std::move(*made),
                                                                    writes[target]));
  }

 private:
  platform::Result<std::unique_ptr<platform::File>> counted(
      platform::Result<std::unique_ptr<platform::File>> opened, const std::string& path) {
    if (!opened) return opened.error();
    return std::unique_ptr<platform::File>(
        std::make_unique<Counted<platform::FileWrapper>>(std::move(*opened), writes[path]));
  }
};

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One more second run in `dir`, in-process with the write calls counted: the log keeps one write
// per line, MAREAS.DAT goes out in blocks of 64 KB.
void count_writes(const std::string& dir, long count) {
  const std::string log_path = dir + "/KORVALIN.LOG";
  const std::size_t log_before = read_all(log_path).size();

  const std::unique_ptr<platform::FileSystem> host = platform::host_file_system();
  CountingFileSystem files(*host);
  support::FakeClock clock;
  support::FakeKeyboard keys{clock};
  support::FakeTerminal terminal;
  terminal.plain_mode = true;
  support::FakeSystemInfo info;
  info.program = dir + "/korvalin";  // the area database lives beside the program
  platform::System sys{files, clock, keys, terminal, info};

  const fs::path was = fs::current_path();
  fs::current_path(dir);  // KORVALIN.INI and its relative paths
  const int code = app::run_tool(sys, {"/NOWAIT"});
  fs::current_path(was);
  if (code != 0)
    throw std::runtime_error("the counted run in " + dir + " ended with " + std::to_string(code));
  check_boards(dir, count);

  const std::string log = read_all(log_path).substr(log_before);
  long log_lines = 0;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2))
    ++log_lines;
  const std::uintmax_t mareas_size = fs::file_size(dir + "/concord/MAREAS.DAT");
  const long blocks = static_cast<long>((mareas_size + 65535) / 65536);

  std::printf("write calls of the counted run at %ld areas:\n", count);
  long total = 0;
  for (const auto& [path, writes] : files.writes) {
    if (writes == 0) continue;
    std::printf("  %8ld  %s\n", writes, path.c_str());
    total += writes;
  }
  const long goal = log_lines + blocks;
  std::printf("  %8ld  all files\n", total);
  std::printf(
      "write calls:                %ld (goal: at most %ld log lines + %ld blocks of "
      "64 KB = %ld) %s\n",
      total, log_lines, blocks, goal, total <= goal ? "MET" : "MISSED");
}

// The real program's second run with its standard output in a file (plain mode, as under cron
// with the output kept), against the same run without any output: only the log's one write per
// line and MAREAS.DAT's blocks of 64 KB. Best of `repeats` each, taken in turns so that the
// machine's load hits both alike.
void gathered_output(const std::string& dir, long count, int repeats) {
  double to_file = 0;
  double without = 0;
  for (int r = 0; r < repeats; ++r) {
    const double file_seconds = run_once(dir, Output::kFile).seconds;
    check_boards(dir, count);
    const double none_seconds = run_once(dir, Output::kNone).seconds;
    check_boards(dir, count);
    if (r == 0 || file_seconds < to_file) to_file = file_seconds;
    if (r == 0 || none_seconds < without) without = none_seconds;
  }
  const double ratio = to_file / without;
  std::printf("output into a file:         %.3f s (%.1f MB); without output %.3f s\n", to_file,
              static_cast<double>(fs::file_size(dir + "/stdout.txt")) / 1e6, without);
  std::printf("into a file / without:      %.2f (goal: at most 1.2) %s\n", ratio,
              ratio <= 1.2 ? "MET" : "MISSED");
}

// The replay's plan from one more second run with its output in a file: the bytes of its
// standard output and the length of every line it added to the log (io_replay.cpp).
void write_replay_plan(const std::string& dir, long count, const std::string& plan) {
  const std::string log_path = dir + "/KORVALIN.LOG";
  const std::size_t log_before = fs::exists(log_path) ? fs::file_size(log_path) : 0;
  run_once(dir, Output::kFile);
  check_boards(dir, count);
  const std::string log = read_all(log_path).substr(log_before);
  std::ofstream out(plan, std::ios::binary);
  out << fs::file_size(dir + "/stdout.txt") << "\n";
  std::size_t line_start = 0;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
    out << at + 2 - line_start << "\n";
    line_start = at + 2;
  }
}

// The real program's second run with its output in a file against io_replay: the same reads,
// one write per log line, MAREAS.DAT, AREAS.FDD and standard output in blocks of 64 KB, the same
// syncs and renames, and no conversion in between. Best of `repeats` each, in turns.
struct FloorResult {
  double program = 0;
  double replay = 0;
};

FloorResult against_replay(const std::string& dir, long count, int repeats) {
  const std::string plan = fs::path(dir).parent_path().string() + "/replay-plan.txt";
  write_replay_plan(dir, count, plan);
  const std::string replay = (fs::path(KV_BINARY).parent_path() / "io_replay").string();
  FloorResult result;
  for (int r = 0; r < repeats; ++r) {
    const double program_seconds = run_once(dir, Output::kFile).seconds;
    check_boards(dir, count);
    const double replay_seconds = run_once(dir, Output::kFile, replay, plan).seconds;
    check_boards(dir, count);
    if (r == 0 || program_seconds < result.program) result.program = program_seconds;
    if (r == 0 || replay_seconds < result.replay) result.replay = replay_seconds;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--prepare") {
      make_installation(argv[2], std::stol(argv[3]));
      return 0;
    }
    const int repeats = argc > 1 ? std::stoi(argv[1]) : 3;
    const support::TempDir temp;  // removed with everything in it at the end
    const std::string& dir = temp.path();

    std::printf("second runs: best of %d; peak memory: the highest of them\n", repeats);
    const SizeResult small = measure(dir, 5000, repeats);
    const SizeResult large = measure(dir, 50000, repeats);
    const double ratio = large.second.seconds / small.second.seconds;
    const double peak_mb = static_cast<double>(large.second.max_rss_kb) / 1024.0;
    const double per_area =
        static_cast<double>(large.second.max_rss_kb - small.second.max_rss_kb) * 1024.0 / 45000.0;
    const FloorResult floor = against_replay(dir + "/areas-50000", 50000, repeats);
    const double to_floor = floor.program / floor.replay;

    std::printf("side by side, second runs:\n");
    std::printf("  50,000 areas, output into a file   %.3f s\n", floor.program);
    std::printf("  its I/O replayed (io_replay)        %.3f s\n", floor.replay);
    std::printf("  50,000 areas, output to /dev/null  %.3f s, peak %ld KB\n", large.second.seconds,
                large.second.max_rss_kb);
    std::printf("   5,000 areas, output to /dev/null  %.3f s, peak %ld KB\n", small.second.seconds,
                small.second.max_rss_kb);
    std::printf("time / replay:              %.2f (goal: at most 1.2) %s\n", to_floor,
                to_floor <= 1.2 ? "MET" : "MISSED");
    std::printf("time 50,000 / time 5,000:   %.2f (goal: at most 11) %s\n", ratio,
                ratio <= 11 ? "MET" : "MISSED");
    std::printf("peak memory at 50,000:      %.1f MB (goal: below 16) %s\n", peak_mb,
                peak_mb < 16 ? "MET" : "MISSED");
    std::printf("memory per area:            %.0f bytes, 5,000 to 50,000 (goal: at most 250) %s\n",
                per_area, per_area <= 250 ? "MET" : "MISSED");
    std::fflush(stdout);
    gathered_output(dir + "/areas-50000", 50000, repeats);
    count_writes(dir + "/areas-50000", 50000);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "conversion_bench: %s\n", e.what());
    return 1;
  }
}
