#pragma once
// Scripted stand-ins for the host: a settable clock, a keyboard with keys queued for a given
// moment, a terminal that records what it was shown, and fixed system facts.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace support {

class FakeClock : public platform::Clock {
 public:
  void set(int h, int m, int s, int hundredths = 0) {
    seconds_ = h * 3600 + m * 60 + s + hundredths / 100.0;
  }
  void set_date(int year, int month, int day, int weekday) { date_ = {year, month, day, weekday}; }
  // Each reading of the time advances it by this much (simulates work taking time).
  void tick_per_reading(double seconds) { tick_ = seconds; }
  void advance(double seconds);  // crosses midnight into the next day

  double seconds_since_midnight() override {
    const double now = seconds_;
    if (tick_ > 0) advance(tick_);
    return now;
  }
  platform::Date today() override { return date_; }

 private:
  double seconds_ = 12 * 3600;
  double tick_ = 0;
  platform::Date date_{1997, 5, 7, 3};
};

class FakeKeyboard : public platform::Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) {}
  void press(int key) { pending_.push_back(key); }
  // The key becomes pending once `peeks` more looks at the keyboard have happened (CHECKABORT
  // looks once per message, so this presses a key in the middle of a run).
  void press_after(int peeks, int key) { scheduled_.push_back({peeks, key}); }
  int waits() const { return waits_; }
  double waited_seconds() const { return waited_seconds_; }

  std::optional<int> peek() override;
  std::optional<int> take() override;
  void discard() override { pending_.clear(); }
  bool wait(int timeout_ms) override;

 private:
  void tick();
  FakeClock& clock_;
  std::deque<int> pending_;
  std::vector<std::pair<int, int>> scheduled_;
  int waits_ = 0;
  double waited_seconds_ = 0;
};

class FakeTerminal : public platform::Terminal {
 public:
  bool plain_mode = false;
  // Plain mode at a terminal that cannot show the screen: the keyboard stays.
  bool keyboard_in_plain = false;
  bool color = true;
  int start_rows = 25;
  int start_columns = 80;
  std::vector<std::string> lines;        // plain mode output, both streams in the order written
  std::vector<std::size_t> error_lines;  // the positions in `lines` written to standard error
  int shows = 0;
  std::optional<screen::VirtualScreen> last_shown;
  std::optional<std::vector<std::string>> outcome;  // as the run handed it over at its end
  std::vector<std::size_t> flushed_at;              // how many lines there were at each flush

  bool plain() const override { return plain_mode; }
  bool interactive() const override { return !plain_mode || keyboard_in_plain; }
  bool color_display() const override { return color; }
  int rows() const override { return start_rows; }
  int columns() const override { return start_columns; }
  void show(const screen::VirtualScreen& screen, bool) override {
    ++shows;
    last_shown = screen;
  }
  void write_line(std::string_view text) override { lines.emplace_back(text); }
  void write_error_line(std::string_view text) override {
    error_lines.push_back(lines.size());
    lines.emplace_back(text);
  }
  void write_outcome(const std::vector<std::string>& given) override { outcome = given; }
  void flush() override { flushed_at.push_back(lines.size()); }
};

class FakeSystemInfo : public platform::SystemInfo {
 public:
  std::uint16_t dos_version = 0x1606;  // DOS 6.22
  std::string host_name = "Linux 6.1.0-test";
  long memory_kb = 583;
  std::string program = "/opt/korvalin/korvalin";
  std::map<std::string, std::string> environment;

  std::uint16_t dos_version_word() override { return dos_version; }
  std::string host_os_name() override { return host_name; }
  long free_memory_kb() override { return memory_kb; }
  std::string program_path() override { return program; }
  std::optional<std::string> env(const std::string& name) override {
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
};

// Memory files, a fixed clock (12:00:00 on Wed 7 May 1997), no keys, a 25-row colour terminal.
// The system sees the files through `faults`, where a test makes calls fail; `fs` is for setting
// up and looking at the files themselves.
struct FakeSystem {
  MemoryFileSystem fs;
  FaultyFileSystem faults{fs};
  FakeClock clock;
  FakeKeyboard keys{clock};
  FakeTerminal terminal;
  FakeSystemInfo info;
  platform::System sys{faults, clock, keys, terminal, info};
};

}  // namespace support
