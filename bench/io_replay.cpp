// The I/O floor of a second run: the system calls that `korvalin /NOWAIT` makes on the
// benchmark's installation, as `strace -c -f` shows them, with no conversion in between. Run in
// the installation's directory, after the program has run there at least once:
//
//   io_replay PLAN [straight|loop]
//
// PLAN is a text file the benchmark writes from a run of the program: the first line the
// number of bytes its standard output received, then the length of every line it added to the
// log, one a line. The replay makes
//   - the reads: KORVALIN.INI and fmail/FMAIL.CFG in one read each, fmail/FMAIL.AR's header and
//     then blocks of 31 records (31,744 bytes), concord/MAREAS.DAT in blocks of 64 KB (under a
//     shared lock, taken and given back), AREAS.FDD and AREAS.FDI whole (AREAS.FDD under an
//     exclusive lock);
//   - the writes: one append to KORVALIN.LOG per log line, standard output in blocks of 64 KB,
//     the new MAREAS.DAT and AREAS.FDD in blocks of 64 KB into unnamed files beside them;
//   - the replacements: each new file synced, given the old one's owner and mode, linked under a
//     temporary name, renamed over the old one, and its directory synced (AREAS.FDD first).
// The new files hold the old ones' bytes (a second run writes what the first one wrote), so the
// installation stays as the program left it; the log lines are dots of the logged lengths.
//
// With `straight` or `loop` every log line follows the same work, about 4,000 instructions of
// arithmetic: in 1,000 steps of straight-line code (some 28 KB of instructions, more than a
// first-level instruction cache holds), or in one step run 1,000 times. Comparing the kernel's
// time in the two (`perf record`, kernel samples) shows what work between the writes costs the
// writes themselves when it runs through much code.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kArHeader = 50;
constexpr std::size_t kArBlock = 31 * 1024;

[[noreturn]] void fail(const std::string& what) {
  std::perror(("io_replay: " + what).c_str());
  std::exit(1);
}

int open_or_fail(const char* path, int flags, mode_t mode = 0) {
  const int fd = ::open(path, flags | O_CLOEXEC, mode);
  if (fd < 0) fail(path);
  return fd;
}

void write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) fail("write");
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Reads up to `size` bytes in one read; the count that arrived.
std::size_t read_some(int fd, char* into, std::size_t size) {
  const ssize_t n = ::read(fd, into, size);
  if (n < 0) fail("read");
  return static_cast<std::size_t>(n);
}

std::vector<char> read_whole(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail("fstat");
  std::vector<char> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = read_some(fd, bytes.data() + at, bytes.size() - at);
    if (n == 0) fail("short read");
    at += n;
  }
  return bytes;
}

enum class Work { kNone, kStraight, kLoop };

volatile std::uint64_t work_seed = 1;

constexpr std::uint64_t kMultiplier = 6364136223846793005u;
constexpr std::size_t kWorkSteps = 1000;

template <std::size_t... I>
[[gnu::noinline]] void straight_work(std::index_sequence<I...>) {
  std::uint64_t x = work_seed;
  // Each step its own code: the constants differ.
  ((x = x * kMultiplier + (2 * I + 1), x ^= (x >> 63) != 0 ? I * 7919 : 0), ...);
  work_seed = x;
}

[[gnu::noinline]] void loop_work() {
  std::uint64_t x = work_seed;
  for (std::size_t i = 0; i < kWorkSteps; ++i) {
    x = x * kMultiplier + (2 * i + 1);
    x ^= (x >> 63) != 0 ? i * 7919 : 0;
    asm volatile("" : "+r"(x));  // one step at a time, as the straight code does
  }
  work_seed = x;
}

void work(Work kind) {
  if (kind == Work::kStraight) straight_work(std::make_index_sequence<kWorkSteps>());
  if (kind == Work::kLoop) loop_work();
}

// The log lines and standard output blocks, spread over the run's steps as the program spreads
// its messages over its work.
class Messages {
 public:
  Messages(std::vector<std::size_t> lines, std::size_t output_bytes, std::size_t steps, Work work)
      : lines_(std::move(lines)),
        output_left_(output_bytes),
        steps_left_(std::max<std::size_t>(steps, 1)),
        work_(work) {
    std::size_t longest = kBlock;
    for (const std::size_t l : lines_) longest = std::max(longest, l);
    text_.assign(longest, '.');
  }
  void open_log() { log_ = open_or_fail("KORVALIN.LOG", O_WRONLY | O_CREAT | O_APPEND, 0666); }

  // One step of the run done: its share of the lines and blocks still to go.
  void step() {
    const std::size_t lines = (lines_.size() - next_line_) / steps_left_;
    for (std::size_t i = 0; i < lines; ++i) line();
    const std::size_t blocks = (output_left_ / kBlock) / steps_left_;
    for (std::size_t i = 0; i < blocks; ++i) output(kBlock);
    if (steps_left_ > 1) --steps_left_;
  }
  void finish() {
    while (next_line_ < lines_.size()) line();
    while (output_left_ > 0) output(std::min(kBlock, output_left_));
    ::close(log_);
  }

 private:
  void line() {
    const std::size_t length = lines_[next_line_++];
    if (log_ < 0 || length < 2) return;
    work(work_);
    text_[length - 2] = '\r';
    text_[length - 1] = '\n';
    write_all(log_, text_.data(), length);
    text_[length - 2] = '.';
    text_[length - 1] = '.';
  }
  void output(std::size_t size) {
    write_all(STDOUT_FILENO, text_.data(), size);
    output_left_ -= size;
  }

  std::vector<std::size_t> lines_;
  std::size_t next_line_ = 0;
  std::size_t output_left_;
  std::size_t steps_left_;
  std::vector<char> text_;
  Work work_;
  int log_ = -1;
};

// An unnamed file in `dir` that takes `target`'s place once written.
struct Replacement {
  std::string dir;
  std::string target;
  int fd = -1;

  Replacement(std::string in_dir, std::string name) : dir(std::move(in_dir)), target(dir + name) {
    fd = open_or_fail(dir.c_str(), O_TMPFILE | O_RDWR, 0666);
  }
  void commit(int old_fd, int serial) {
    struct stat old {};
    if (::fstat(old_fd, &old) != 0) fail("fstat");
    if (::fsync(fd) != 0) fail("fsync");
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) fail("fchown");
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail("fchmod");
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const std::string temporary =
        dir + ".replay." + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".tmp";
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
      fail("linkat");
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail("rename");
    const int dir_fd = open_or_fail(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir_fd);
    ::close(dir_fd);
    ::close(fd);
  }
};

Messages read_plan(const char* path, std::size_t steps, Work work) {
  const int fd = open_or_fail(path, O_RDONLY);
  std::vector<char> text = read_whole(fd);
  ::close(fd);
  text.push_back('\0');
  char* at = text.data();
  const std::size_t output_bytes = std::strtoul(at, &at, 10);
  std::vector<std::size_t> lines;
  for (;;) {
    char* next = nullptr;
    const std::size_t length = std::strtoul(at, &next, 10);
    if (next == at) break;
    lines.push_back(length);
    at = next;
  }
  return Messages(std::move(lines), output_bytes, steps, work);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 3 ? argv[2] : "";
  if ((argc != 2 && argc != 3) || (argc == 3 && mode != "straight" && mode != "loop")) {
    std::fprintf(stderr,
                 "usage: io_replay PLAN [straight|loop] (in the installation's directory)\n");
    return 2;
  }
  const Work work = mode == "straight" ? Work::kStraight
                    : mode == "loop"   ? Work::kLoop
                                       : Work::kNone;
  struct stat ar {};
  struct stat mareas {};
  if (::stat("fmail/FMAIL.AR", &ar) != 0 || ::stat("concord/MAREAS.DAT", &mareas) != 0)
    fail("stat");
  const std::size_t ar_blocks =
      (static_cast<std::size_t>(ar.st_size) - kArHeader + kArBlock - 1) / kArBlock;
  const std::size_t mareas_blocks =
      (static_cast<std::size_t>(mareas.st_size) + kBlock - 1) / kBlock;
  Messages messages = read_plan(argv[1], ar_blocks + mareas_blocks + 4, work);
  std::vector<char> buffer(kBlock);

  int fd = open_or_fail("KORVALIN.INI", O_RDONLY);
  (void)read_some(fd, buffer.data(), buffer.size());
  ::close(fd);
  messages.step();

  fd = open_or_fail("fmail/FMAIL.CFG", O_RDONLY);
  messages.open_log();
  (void)read_some(fd, buffer.data(), 18432);
  ::close(fd);
  messages.step();

  fd = open_or_fail("fmail/FMAIL.AR", O_RDONLY);
  (void)read_some(fd, buffer.data(), kArHeader);
  for (std::size_t b = 0; b < ar_blocks; ++b) {
    (void)read_some(fd, buffer.data(), kArBlock);
    messages.step();
  }
  ::close(fd);

  const int old_mareas = open_or_fail("concord/MAREAS.DAT", O_RDWR | O_NOFOLLOW);
  ::flock(old_mareas, LOCK_SH | LOCK_NB);
  ::flock(old_mareas, LOCK_UN);
  Replacement new_mareas("concord/", "MAREAS.DAT");

  const int old_table = open_or_fail("AREAS.FDD", O_RDWR | O_NOFOLLOW);
  ::flock(old_table, LOCK_EX | LOCK_NB);
  const std::vector<char> table = read_whole(old_table);
  const int index = open_or_fail("AREAS.FDI", O_RDONLY);
  (void)read_whole(index);
  ::close(index);
  messages.step();

  // The old file's blocks, read as the program reads them, are the new file's blocks.
  for (std::size_t b = 0; b < mareas_blocks; ++b) {
    const std::size_t n = read_some(old_mareas, buffer.data(), kBlock);
    write_all(new_mareas.fd, buffer.data(), n);
    messages.step();
  }

  Replacement new_table("./", "AREAS.FDD");
  for (std::size_t at = 0; at < table.size(); at += kBlock)
    write_all(new_table.fd, table.data() + at, std::min(kBlock, table.size() - at));
  new_table.commit(old_table, 1);
  ::close(old_table);
  messages.step();

  new_mareas.commit(old_mareas, 2);
  ::close(old_mareas);
  messages.finish();
  return 0;
}
