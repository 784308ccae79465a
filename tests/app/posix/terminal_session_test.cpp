// The real binary at a real (pseudo-)terminal and in plain mode.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/paths.h"
#include "platform/host_system.h"
#include "support/fmail_builder.h"
#include "support/posix/pty_runner.h"

namespace {

using support::PtyResult;
using support::PtyRunner;
using testing::StartsWith;

// Starts the program named by KV_BINARY at a pseudo-terminal or through a shell pipe and checks
// its screen, exit code and terminal settings. TerminalSession supplies a fresh directory for the
// run, PtyRunner collects the raw bytes, and VtScreen replays those bytes into a grid whose rows
// the tests compare. A typical test waits for a known text, copies what it needs from the output,
// sends a key and then calls finish. That order matters, because the window shown during the
// closing wait is gone from the output once the run has ended. Box-drawing characters are spelled
// as UTF-8 bytes.
constexpr int kRows = 25;
constexpr int kColumns = 80;

// A minimal terminal: applies cursor moves, clears and glyphs to a grid, so tests can read the
// screen the way a user sees it (the painter sends only what changed).
class VtScreen {
 public:
  // Replays the whole output from a blank grid. The loop relies on step returning an index beyond
  // the one it was given; row_ and column_ already hold their zeros when the body runs.
  explicit VtScreen(const std::string& output) : cells_(kRows, std::u32string(kColumns, U' ')) {
    for (std::size_t i = 0; i < output.size();) i = step(output, i);
  }
  // The row as UTF-8, trailing blanks dropped.
  std::string row(int r) const {
    std::u32string text = cells_[static_cast<std::size_t>(r)];
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the result is the empty string.
    text.erase(text.find_last_not_of(U' ') + 1);
    std::string utf8;
    for (const char32_t cp : text) {
      if (cp < 0x80) {
        utf8 += static_cast<char>(cp);
      } else if (cp < 0x800) {
        // Two bytes: U+00DF gives 0xC0 | 3 and 0x80 | 0x1F, which is C3 9F.
        utf8 += static_cast<char>(0xC0 | cp >> 6);
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        // Three bytes: the frame's side, U+2502, gives 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0x02,
        // which is E2 94 82.
        utf8 += static_cast<char>(0xE0 | cp >> 12);
        utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return utf8;
  }
  int rows_starting_with(const std::string& text) const {
    int count = 0;
    // rfind with position 0 can match only at the start of the row, so this is a prefix test that
    // doesn't search the rest. An empty text would count all 25 rows.
    for (int r = 0; r < kRows; ++r) count += row(r).rfind(text, 0) == 0 ? 1 : 0;
    return count;
  }
  bool cursor_visible = true;

 private:
  // Consumes one escape sequence, control byte or character at i and returns the index after it.
  // An ESC without '[' behind it is skipped alone by the control byte test below, and the byte
  // after it is then read as ordinary text.
  std::size_t step(const std::string& out, std::size_t i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < out.size() && out[end] >= 0x20 && out[end] <= 0x3F) ++end;
      // The output may stop in the middle of a sequence, since the waiting tests look at it while
      // it still arrives. Such a tail is left unapplied, and returning the size ends the
      // constructor's loop.
      if (end >= out.size()) return end;
      // For ESC [ 5 ; 1 H the parameters are "5;1" and the final byte is 'H', the first one
      // outside 0x20 to 0x3F.
      csi(out.substr(i + 2, end - i - 2), out[end]);
      return end + 1;
    }
    if (b == '\r') column_ = 0;
    // A line feed keeps the column; only a carriage return goes back to 0. On the last row it
    // stays there, as this grid doesn't scroll.
    if (b == '\n') row_ = std::min(row_ + 1, kRows - 1);
    if (b < 0x20) return i + 1;
    // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four.
    const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // The mask drops the length bits of the lead byte. For E2 94 82 it is 0x7F >> 3 = 0x0F,
    // leaving 2; the loop then shifts in 0x14 and 0x02 and arrives at 0x2502.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    // A character cut off by the end of the output is built from the bytes at hand. The index
    // returned then lies past the end, which the constructor's loop condition accepts.
    for (int k = 1; k < length && i + k < out.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(out[i + k]) & 0x3F);
    // There is no wrapping: once column 79 is filled, column_ stays at 80 and further glyphs are
    // dropped until a carriage return or a cursor move.
    if (column_ < kColumns) cells_[static_cast<std::size_t>(row_)][column_++] = cp;
    return i + static_cast<std::size_t>(length);
  }
  // Applies cursor placement, the full clear and cursor visibility. Other sequences, such as
  // colours ending in 'm', change nothing, so rows compare as bare text.
  void csi(const std::string& params, char final) {
    if (final == 'H') {
      int r = 1;
      int c = 1;
      // Parameters count from 1, and absent ones keep the default 1: "5;1" gives row_ 4 and
      // column_ 0, while an empty string means the top-left cell.
      std::sscanf(params.c_str(), "%d;%d", &r, &c);
      row_ = std::clamp(r - 1, 0, kRows - 1);
      column_ = std::clamp(c - 1, 0, kColumns - 1);
    } else if (final == 'J' && params == "2") {
      // Clearing leaves row_ and column_ where they are; the cursor goes to the top only through a
      // separate 'H'.
      for (std::u32string& line : cells_) line.assign(kColumns, U' ');
    } else if (params == "?25" && (final == 'h' || final == 'l')) {
      cursor_visible = final == 'h';
    }
  }
  // One code point per cell, so an index is a screen column even where the glyph takes three bytes
  // in UTF-8.
  std::vector<std::u32string> cells_;
  int row_ = 0;
  // Ranges from 0 to kColumns inclusive; the last value means the row is full.
  int column_ = 0;
};

// Gives each test its own temporary directory. A missing INI file, a named pipe or an FMail
// configuration is set up there without touching another test.
class TerminalSession : public testing::Test {
 protected:
  void SetUp() override {
    // Opened only to learn whether pseudo-terminals exist, then closed again; PtyRunner isn't
    // given this descriptor.
    const int pty = posix_openpt(O_RDWR | O_NOCTTY);
    if (pty < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
    close(pty);
    std::string pattern = testing::TempDir() + "kv_session_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and pattern holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // GoogleTest calls this even after SetUp has skipped. dir_ is then still empty, and removing a
  // path that doesn't exist does nothing.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Tests that need another size or environment change the returned options before they start the
  // runner.
  support::PtyOptions in_dir(std::string typeahead = "") const {
    support::PtyOptions options;
    options.dir = dir_;
    options.typeahead = std::move(typeahead);
    return options;
  }
  // Looks at the screen as it stands after all the output so far, so a row that was painted and
  // later replaced no longer counts.
  static bool shows(const std::string& output, const std::string& row_start) {
    return VtScreen(output).rows_starting_with(row_start) > 0;
  }
  // The framed screen's last paint has arrived whole: the frame's bottom-right corner on the
  // last row, and after it only the cursor's placement that ends every paint.
  static bool painted_to_the_end(const std::string& output) {
    const std::string corner = "\xE2\x95\x9B";  // ╛
    // Once this passes, the corner is known to occur in the output, so the rfind below can't
    // return npos.
    if (!VtScreen(output).row(kRows - 1).ends_with(corner)) return false;
    std::string rest = output.substr(output.rfind(corner) + corner.size());
    // Takes off a trailing show or hide sequence, so that a rest of ESC[24;3H ESC[?25l becomes
    // just ESC[24;3H.
    for (const std::string visibility : {"\x1b[?25h", "\x1b[?25l"})
      if (rest.ends_with(visibility)) rest.resize(rest.size() - visibility.size());
    // The rest must be exactly one cursor move: it starts with ESC [, ends with 'H' and holds no
    // second ESC. An empty rest fails at the first condition.
    return rest.starts_with("\x1b[") && rest.ends_with('H') && rest.find('\x1b', 1) == rest.npos;
  }

  std::string dir_;
};

const std::string kBanner = "\xE2\x95\x92";  // ╒, the banner's top-left corner
// Default colours and a visible cursor, the bytes a restored terminal ends with. Several tests
// also subtract its size to find where the text before it stops.
const std::string kReset = "\x1b[0m\x1b[?25h";

bool ascii_only(const std::string& out) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and each of them
  // would pass as ASCII.
  return std::all_of(out.begin(), out.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One corner, 78 bars and one corner fill the 80 columns exactly, in 240 bytes.
std::string utf8_banner_top() {
  std::string top = kBanner;
  for (int i = 0; i < 78; ++i) top += "\xE2\x95\x90";
  return top + "\xE2\x95\x95";
}

// ESC followed by a letter is how the terminal sends Alt with that letter. The literal is split
// because "\x1bc" would be read as one hexadecimal escape with the digits 1bc.
TEST_F(TerminalSession, AltCDuringARunEndsItWithFiveThroughTheBreakPath) {
  // Typed ahead: waiting when the first message looks at the keyboard.
  PtyRunner run({KV_BINARY}, in_dir("\x1b"
                                    "c"));
  const std::string last = "\xE2\x94\x82 + Korvalin active for ";
  ASSERT_TRUE(run.wait_until([&](const std::string& out) { return shows(out, last); }))
      << run.output();
  // Taken before the key is sent, because the window disappears when the closing wait ends.
  const VtScreen during(run.output());  // the closing wait shows the status window
  // The banner takes rows 0 to 3 and the window's top edge row 4, so the first message is on row
  // 5.
  EXPECT_THAT(during.row(5), StartsWith("\xE2\x94\x82 ! Ctrl-Break detected, aborting... "));
  // The side, 20 characters of text, 58 blanks and the other side make 80 columns, so this also
  // proves that the frame's right edge is in place.
  EXPECT_EQ(during.row(6),
            "\xE2\x94\x82 ! Operation failed!" + std::string(58, ' ') + "\xE2\x94\x82");
  EXPECT_THAT(during.row(7), StartsWith("\xE2\x94\x82 + Exiting at errorlevel 5 "));
  EXPECT_EQ(during.rows_starting_with(last), 1);
  EXPECT_EQ(during.rows_starting_with("\xE2\x94\x82 ! Ctrl-Break"), 1);
  // The closing wait says what it waits for.
  EXPECT_THAT(during.row(9), StartsWith("\xE2\x94\x82 Press a key, or wait 5 seconds "));
  EXPECT_FALSE(during.cursor_visible);

  run.send("x");  // ends the closing wait
  const PtyResult r = run.finish();
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.termios_restored);
  const VtScreen after(r.output);
  EXPECT_THAT(after.row(0), StartsWith(kBanner));  // the banner stays above the prompt
  EXPECT_THAT(after.row(1), StartsWith("\xE2\x94\x82 Korvalin V1.00\xC3\x9F-2 (7-May-97)"));
  // The window is gone; what the run came to stays below the banner, as plain lines.
  EXPECT_EQ(after.row(4), "! Ctrl-Break detected, aborting...");
  EXPECT_EQ(after.row(5), "! Operation failed!");
  EXPECT_EQ(after.row(6), "+ Exiting at errorlevel 5");
  EXPECT_THAT(after.row(7), StartsWith("+ Korvalin active for "));
  for (int row = 8; row < kRows; ++row) EXPECT_EQ(after.row(row), "") << row;
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_TRUE(r.output.ends_with(kReset));
}

TEST_F(TerminalSession, WithNoWaitTheOutcomeStaysBelowTheBannerForTheScrollBack) {
  PtyRunner run({KV_BINARY, "/NOWAIT"}, in_dir());
  const PtyResult r = run.finish();
  EXPECT_EQ(r.exit_code, 5);  // no FMail files here
  EXPECT_TRUE(r.termios_restored);
  const VtScreen after(r.output);
  EXPECT_EQ(after.row(0), utf8_banner_top());
  EXPECT_EQ(after.row(4), "? Config-file KORVALIN.INI not found, using defaults");
  EXPECT_EQ(after.row(5), "! Cannot find FMail-configuration file M:\\FMAIL\\FMAIL.CFG");
  EXPECT_EQ(after.row(6), "! Operation failed!");
  EXPECT_EQ(after.row(7), "+ Exiting at errorlevel 5");
  EXPECT_THAT(after.row(8), StartsWith("+ Korvalin active for "));
  EXPECT_EQ(after.row(9), "");
  // Plain lines in the terminal's own colours, after the last paint.
  const std::size_t lines = r.output.rfind("\x1b[0m\r? Config-file ");
  ASSERT_NE(lines, std::string::npos) << r.output;
  // The search starts one byte after the ESC that opens the plain lines. The next ESC must be the
  // first byte of kReset, which shows that no sequence stands between the lines.
  EXPECT_EQ(r.output.find('\x1b', lines + 1), r.output.size() - kReset.size());
}

TEST_F(TerminalSession, ATerminalMadeSmallerDuringTheClosingWaitEndsWithACleanScreen) {
  PtyRunner run({KV_BINARY}, in_dir());
  // The prompt alone isn't enough: if the rest of the paint were still arriving, its bytes would
  // land behind small_from and be taken for output after the resize.
  ASSERT_TRUE(run.wait_until([](const std::string& out) {
    return shows(out, "\xE2\x94\x82 Press a key, or wait 5 seconds") && painted_to_the_end(out);
  })) << run.output();
  run.resize(20, 60);
  const std::size_t small_from = run.output().size();
  // The size change signals the program before the resize returns, so it is seen before the key.
  run.send("x");
  // The limit is shorter than the 5-second closing wait, so a run that ignored the key would time
  // out here.
  const PtyResult r = run.finish(3000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.termios_restored);
  // Cleared, then only the outcome: no piece of the window or the banner.
  const std::string small = r.output.substr(small_from);
  const std::string clean = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
  ASSERT_EQ(small.rfind(clean, 0), 0u) << small;
  // Compares everything between the clearing and the final reset. The last line tells how long the
  // run took, which varies, so it is copied from the output itself; only its ending is checked
  // separately below.
  EXPECT_EQ(small.substr(clean.size(), small.size() - clean.size() - kReset.size()),
            "? Config-file KORVALIN.INI not found, using defaults\r\n"
            "! Cannot find FMail-configuration file M:\\FMAIL\\FMAIL.CFG\r\n"
            "! Operation failed!\r\n+ Exiting at errorlevel 5\r\n" +
                small.substr(small.find("+ Korvalin active for "),
                             small.size() - kReset.size() - small.find("+ Korvalin active for ")));
  EXPECT_TRUE(small.ends_with(" seconds\r\n" + kReset)) << small;
}

TEST_F(TerminalSession, ALogFifoWithoutAReaderWaitsOnlyUntilABreakKey) {
  // Opening a named pipe for writing blocks until someone opens it for reading, which holds the
  // run at its log for as long as the test wants.
  ASSERT_EQ(mkfifo((dir_ + "/log.fifo").c_str(), 0600), 0);
  { std::ofstream(dir_ + "/KORVALIN.INI") << "[SETTINGS]\r\nLOGNAME=log.fifo\r\n"; }
  PtyRunner run({KV_BINARY, "/NOWAIT"}, in_dir());
  ASSERT_TRUE(run.wait_until([](const std::string& out) {
    return shows(out, "\xE2\x94\x82 ! Cannot find FMail-configuration file ");
  })) << run.output();
  EXPECT_TRUE(run.keeps_running_for(300)) << "it waits for a reader";
  run.send(
      "\x1b"
      "c");
  const PtyResult r = run.finish(3000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.termios_restored);
  const VtScreen after(r.output);
  // The INI file exists here, so the line about a missing one is absent and this error moves up to
  // the first row below the banner.
  EXPECT_EQ(after.row(4), "! Cannot find FMail-configuration file M:\\FMAIL\\FMAIL.CFG");
  EXPECT_EQ(after.row(5), "! Ctrl-Break detected, aborting...");
  EXPECT_EQ(after.row(6), "! Operation failed!");
  EXPECT_EQ(after.row(7), "+ Exiting at errorlevel 5");
}

// The capital letter, as sent with Shift, has to break the run just like the small one.
TEST_F(TerminalSession, AltCWithNoWaitEndsAtOnceAndRestoresTheTerminal) {
  PtyRunner run({KV_BINARY, "/NOWAIT"}, in_dir("\x1b"
                                               "C"));
  const PtyResult r = run.finish();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.termios_restored);
  EXPECT_TRUE(r.output.ends_with(kReset));
}

TEST_F(TerminalSession, KeyboardIsRawWhileRunningAndAKeyEndsTheUsageScreen) {
  PtyRunner run({KV_BINARY, "/?"}, in_dir());
  ASSERT_TRUE(run.wait_until([](const std::string& out) {
    return shows(out, "\xE2\x94\x82 Press any key to continue.");
  })) << run.output();
  // Read while the program waits for its key, as the settings are put back before it ends.
  const termios during = run.settings();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);  // Ctrl-C arrives as key 3
  // With ISIG off the terminal passes byte 3 on as input instead of raising SIGINT. Exit code 0
  // together with signal 0 shows that it was taken as a key.
  run.send("\x03");
  const PtyResult r = run.finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.signal, 0);
  EXPECT_TRUE(r.termios_restored);
  EXPECT_EQ(VtScreen(r.output).row(5), "");  // the usage window is gone
}

TEST_F(TerminalSession, TerminationSignalEndsTheWaitForAKey) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtyRunner run({KV_BINARY, "/?"}, in_dir());
    ASSERT_TRUE(run.wait_until(
        [](const std::string& out) { return shows(out, "\xE2\x94\x82 Press any key"); }));
    // Sent only after the prompt is on the screen, so the signal meets the wait for a key and not
    // the program's start.
    kill(run.pid(), sig);
    // The usage screen waits for a key without end: only the signal can end it.
    const PtyResult r = run.finish();
    EXPECT_FALSE(r.timed_out);
    // A normal exit with the usage screen's own code, where the default action of these signals
    // would be to kill the process.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.termios_restored);
    EXPECT_TRUE(r.output.ends_with(kReset));
  }
}

TEST_F(TerminalSession, SignalTheToolDoesNotHandleStillRestoresTheTerminal) {
  for (const int sig : {SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(sig);
    PtyRunner run({KV_BINARY, "/?"}, in_dir());
    ASSERT_TRUE(run.wait_until(
        [](const std::string& out) { return shows(out, "\xE2\x94\x82 Press any key"); }));
    kill(run.pid(), sig);
    const PtyResult r = run.finish();
    // Unlike SIGTERM, SIGINT and SIGHUP above, these must still be reported as the cause of death,
    // with the terminal put back first.
    EXPECT_EQ(r.signal, sig);  // it still ends the way the signal means
    EXPECT_TRUE(r.termios_restored);
    EXPECT_TRUE(r.output.ends_with(kReset));
  }
}

// Checks the runner itself: the other tests' termios_restored expectations mean something only if
// the flag does turn false when a program leaves the terminal raw.
TEST_F(TerminalSession, RunnerNoticesATerminalLeftInRawMode) {
  if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh";
  PtyRunner careless({"/bin/sh", "-c", "stty raw -echo; exit 3"});
  const PtyResult left = careless.finish();
  EXPECT_EQ(left.exit_code, 3);
  EXPECT_FALSE(left.termios_restored);
  PtyRunner tidy({"/bin/sh", "-c", "stty raw -echo; stty sane; stty -raw echo; exit 0"});
  EXPECT_EQ(tidy.finish().exit_code, 0);
}

TEST_F(TerminalSession, PlainModeWritesUtf8LinesWithoutEscapeSequences) {
  // KV_BINARY is a string literal joined in at compile time. Input comes from /dev/null and both
  // outputs go into the pipe, so none of the three is a terminal.
  const std::string command =
      "cd '" + dir_ + "' && LC_ALL=C.UTF-8 '" KV_BINARY "' /NOWAIT </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  const int status = pclose(pipe);
  // pclose returns a wait status and not an exit code, so it must be known to be a normal exit
  // before WEXITSTATUS is applied.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);  // no FMail files here
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  std::string banner = kBanner;
  for (int i = 0; i < 78; ++i) banner += "\xE2\x95\x90";
  banner += "\xE2\x95\x95\n";
  EXPECT_EQ(out.substr(0, banner.size()), banner);
  EXPECT_NE(out.find("Korvalin V1.00\xC3\x9F-2 (7-May-97)"), std::string::npos);
  EXPECT_NE(out.find("\n+ Exiting at errorlevel 5\n+ Korvalin active for "), std::string::npos);
}

// What a shell command in the session's directory writes to its standard output.
std::string shell_output(const std::string& dir, const std::string& command) {
  // Returns an empty string if the shell can't be started. The exit status is dropped, so a caller
  // that wants it has the command echo $? itself.
  FILE* pipe = popen(("cd '" + dir + "' && " + command).c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
  pclose(pipe);
  return out;
}

TEST_F(TerminalSession, PlainModeWritesErrorsToStandardErrorInTheRunsOrder) {
  const std::string run = "LC_ALL=C.UTF-8 '" KV_BINARY "' /NOWAIT </dev/null";
  const std::string errors =
      "! Cannot find FMail-configuration file M:\\FMAIL\\FMAIL.CFG\n! Operation failed!\n";
  // Cron mails only what reaches standard error.
  EXPECT_EQ(shell_output(dir_, run + " 2>&1 >/dev/null"), errors);
  const std::string out = shell_output(dir_, run + " 2>/dev/null");
  EXPECT_EQ(out.find("! "), std::string::npos) << out;
  EXPECT_NE(out.find("\n+ Exiting at errorlevel 5\n"), std::string::npos) << out;

  // Both into one file: the order of the run, though one stream is gathered and one is not.
  ASSERT_EQ(shell_output(dir_, run + " >both.txt 2>&1; echo $?"), "5\n");
  std::ifstream file(dir_ + "/both.txt");
  // The extra parentheses keep the line from being parsed as the declaration of a function.
  const std::string both((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t config = both.find("? Config-file KORVALIN.INI not found, using defaults\n");
  // One search covers both errors and the lines around them, so it fails if anything is written
  // between them.
  const std::size_t error = both.find("\n" + errors + "+ Exiting at errorlevel 5\n+ Korvalin");
  ASSERT_NE(config, std::string::npos) << both;
  ASSERT_NE(error, std::string::npos) << both;
  EXPECT_LT(config, error);
}

TEST_F(TerminalSession, AfterADryRunTheScrollBackKeepsWhatMattersInTheLogsOrder) {
  // Writes an FMail configuration with one area per tag, in the given order. The second call
  // changes only positions 2 and 4, which are the boards named in the expected lines.
  const auto write = [&](const std::vector<std::string>& tags) {
    support::FmailConfig cfg;
    support::FmailAreaFile ar;
    for (const std::string& tag : tags) {
      support::FmailArea area;
      area.tag = tag;
      area.comment = tag + " area";
      area.path = "/bbs/msgbase/" + tag;
      ar.areas.push_back(area);
    }
    std::filesystem::create_directories(dir_ + "/fmail");
    support::write_fmail(*platform::host_file_system(), dir_ + "/fmail/", cfg, ar);
  };
  std::filesystem::create_directories(dir_ + "/concord");
  std::ofstream(dir_ + "/KORVALIN.INI")
      << "[Settings]\r\nFMAIL=fmail\r\nCONCORD=concord\r\nKeepBoardNumber=YES\r\n";
  write({"A", "OLD.1", "B", "OLD.2"});
  // This run has to finish before the tags change, since the dry run compares against the Concord
  // configuration it wrote.
  EXPECT_EQ(PtyRunner({KV_BINARY, "/NOWAIT"}, in_dir()).finish().exit_code, 0);
  write({"A", "NEW.1", "B", "NEW.2"});
  PtyRunner run({KV_BINARY, "/NOWAIT", "--dry-run"}, in_dir());
  const PtyResult r = run.finish();
  EXPECT_EQ(r.exit_code, 1);
  const VtScreen after(r.output);
  // The comparison line is cut after exactly 80 characters, where the grid drops further glyphs,
  // and still takes a single row.
  const std::vector<std::string> want = {
      "? Incorrect setting, line 4: KeepBoardNumber=YES",
      "- Did you mean KEEPBOARDNUMBERS?",
      // One line, which the terminal wraps (this model of it cuts it at the edge).
      "+ Compared with the old Concord area-configuration: 2 areas on the same board, 0",
      "+ Area NEW.1 is new, on board 2",
      "+ Area NEW.2 is new, on board 4",
      "? Area OLD.1 is gone from board 2",
      "? Area OLD.2 is gone from board 4",
      "+ Dry run: nothing was written",
      "+ Exiting at errorlevel 1",
  };
  // Nine lines fill rows 4 to 12, which puts the line with the running time on row 13.
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(after.row(4 + static_cast<int>(i)), want[i]) << r.output;
  EXPECT_THAT(after.row(4 + static_cast<int>(want.size())), StartsWith("+ Korvalin active for "));
}

TEST_F(TerminalSession, VersionAtATerminalIsItsLinesAndLeavesTheScreenAlone) {
  PtyRunner run({KV_BINARY, "--version"}, in_dir());
  const PtyResult r = run.finish();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.termios_restored);
  // The terminal turns the line feed into CR LF.
  // Without a directory of the build's own, the program's, as the run resolves it.
  std::string database = config::PREPPATH(KV_DEFAULT_DATABASE_FOR_TESTS);
  if (database.empty())
    database = std::filesystem::canonical(KV_BINARY).parent_path().string() + "/";
  // The whole output is compared, so a single escape sequence or extra line would fail the test.
  EXPECT_EQ(r.output,
            "Korvalin V1.00\xC3\x9F-2 (7-May-97), FMail to Concord area converter\r\n"
            "Default DATABASE: " +
                database + "\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "no log, no database";
}

TEST_F(TerminalSession, TerminalsThatCannotShowTheScreenGetLinesAndKeepTheKeyboard) {
  struct Case {
    const char* term;  // "TERM" alone: no TERM at all
    int rows;
    int columns;
  };
  // The first two lack a usable terminal type, the third is one column short of 80, the fourth one
  // row short of 24, and the last is too small both ways.
  const Case cases[] = {
      {"TERM=dumb", 25, 80},  {"TERM", 25, 80},       {"TERM=xterm", 25, 79},
      {"TERM=xterm", 23, 80}, {"TERM=xterm", 10, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.rows) + "x" +
                 std::to_string(c.columns));
    // True for a missing TERM as well as for "dumb"; neither may receive an escape sequence.
    const bool dumb = std::string(c.term) != "TERM=xterm";
    support::PtyOptions options = in_dir();
    options.env = {c.term};
    options.rows = c.rows;
    options.columns = c.columns;
    {
      PtyRunner run({KV_BINARY}, options);
      ASSERT_TRUE(run.wait_for("+ Korvalin active for ")) << run.output();
      EXPECT_TRUE(run.keeps_running_for(300)) << "the closing wait holds the run";
      run.send("x");
      const PtyResult r = run.finish(3000);  // well before the wait's 5 seconds
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 5);  // no FMail files here
      EXPECT_TRUE(r.termios_restored);
      // A terminal that knows escape sequences gets its colours and cursor reset at the end,
      // as after a framed run; a dumb one never sees one.
      const std::string lines = !dumb && r.output.ends_with(kReset)
                                    ? r.output.substr(0, r.output.size() - kReset.size())
                                    : r.output;
      EXPECT_EQ(lines.find('\x1b'), std::string::npos) << r.output;
      EXPECT_EQ(lines.rfind(utf8_banner_top() + "\r\n", 0), 0u) << r.output;
      EXPECT_NE(lines.find("\r\n+ Exiting at errorlevel 5\r\n+ Korvalin active for "),
                std::string::npos);
    }
    {
      // Set only now, so that the run above had to wait for its key while this one finds Alt-C
      // already typed.
      options.typeahead =
          "\x1b"
          "c";
      PtyRunner run({KV_BINARY, "/NOWAIT"}, options);
      const PtyResult r = run.finish();
      EXPECT_EQ(r.exit_code, 5);
      EXPECT_NE(r.output.find("\r\n! Ctrl-Break detected, aborting...\r\n"), std::string::npos)
          << r.output;
      EXPECT_TRUE(r.termios_restored);
      if (dumb) {
        EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
      }
    }
  }
}

TEST_F(TerminalSession, EightyByTwentyFourKeepsTheFramedScreen) {
  support::PtyOptions options = in_dir();
  // The model grid still has 25 rows, so its last one stays blank. That is why this test waits
  // with shows and not with painted_to_the_end, which looks for the corner on row 24.
  options.rows = 24;
  PtyRunner run({KV_BINARY}, options);
  ASSERT_TRUE(run.wait_until([](const std::string& out) {
    return shows(out, "\xE2\x94\x82 + Korvalin active for ");
  })) << run.output();
  const VtScreen screen(run.output());
  EXPECT_EQ(screen.row(0), utf8_banner_top());
  EXPECT_THAT(screen.row(4), StartsWith("\xE2\x95\x92\xE2\x95\x90"));  // the status window
  run.send("x");
  EXPECT_EQ(run.finish(3000).exit_code, 5);
}

TEST_F(TerminalSession, LocaleWithoutUtf8GetsOnlyAsciiInEachWay) {
  for (const char* term : {"TERM=xterm", "TERM=dumb"}) {
    SCOPED_TRACE(term);
    support::PtyOptions options = in_dir();
    options.env = {term, "LC_ALL=C"};
    PtyRunner run({KV_BINARY}, options);
    ASSERT_TRUE(run.wait_for("+ Korvalin active for ")) << run.output();
    // Copied before the key, which takes the window off the screen.
    const std::string during = run.output();  // the closing wait still shows the window
    run.send("x");
    const PtyResult r = run.finish(3000);
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_TRUE(ascii_only(r.output)) << r.output;
    const std::string top = "+" + std::string(78, '=') + "+";
    if (std::string(term) == "TERM=dumb") {
      // The ß of the version has no ASCII form and appears as a question mark.
      EXPECT_EQ(r.output.rfind(top + "\r\n| Korvalin V1.00?-2 (7-May-97), ", 0), 0u) << r.output;
    } else {
      // Still one column per cell: the frame's right edge stays in the last column.
      const VtScreen screen(during);
      EXPECT_EQ(screen.row(0), top);
      EXPECT_THAT(screen.row(1), StartsWith("| Korvalin V1.00?-2 (7-May-97), "));
      // With ASCII alone, bytes and columns are the same, so 80 bytes mean that the row reaches
      // the last column.
      EXPECT_EQ(screen.row(1).size(), 80u);
      EXPECT_THAT(screen.row(4), StartsWith("+===="));
      EXPECT_THAT(screen.row(4), testing::EndsWith(" Korvalin status output +"));
    }
  }
}

TEST_F(TerminalSession, ResizedTerminalIsRepaintedWholeAndSwitchesWaysAtTheNextMessage) {
  // The run stops at opening its log, a named pipe, until the test opens it for reading.
  const std::string log = dir_ + "/log.fifo";
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  { std::ofstream(dir_ + "/KORVALIN.INI") << "[SETTINGS]\r\nLOGNAME=log.fifo\r\n"; }
  PtyRunner run({KV_BINARY}, in_dir());
  ASSERT_TRUE(run.wait_for("\x1b[?25l")) << run.output();  // the first paint
  // While it waits for the reader the screen shows the message that opens the log.
  ASSERT_TRUE(run.wait_until([](const std::string& out) {
    return shows(out, "\xE2\x94\x82 ! Cannot find FMail-configuration file ");
  })) << run.output();
  // The predicate is never true, so this simply collects output for the given time, and its result
  // is ignored on purpose. Bytes still under way would otherwise count as output after the resize.
  run.wait_until([](const std::string&) { return false; }, 300);  // the rest of that paint
  EXPECT_FALSE(run.ended());

  run.resize(20, 60);
  const std::size_t small_from = run.output().size();
  // O_NONBLOCK lets this open return at once, and having a reader releases the program's own
  // blocked open. The descriptor stays open until the run has ended, because writing to a pipe
  // that has lost its reader fails.
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);  // the run goes on
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(run.wait_for("+ Korvalin active for ")) << run.output();
  const std::string small = run.output().substr(small_from);
  // Lines from the first message after the resize on, on a cleared terminal.
  const std::string leave = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";
  ASSERT_EQ(small.rfind(leave, 0), 0u) << small;
  // The search begins behind the clearing sequence, so whatever follows must be plain lines.
  EXPECT_EQ(small.find('\x1b', leave.size()), std::string::npos) << small;
  EXPECT_NE(small.find("! Operation failed!\r\n"), std::string::npos) << small;

  run.resize(25, 80);  // during the closing wait: the whole screen comes back
  const std::size_t large_from = run.output().size();
  // The whole paint, up to the cursor hidden again at its end.
  ASSERT_TRUE(run.wait_until([&](const std::string& out) {
    // The size test comes first so that the search starts inside the new output; a hide sequence
    // from an earlier paint can't satisfy it.
    return out.size() > large_from && out.find("\x1b[?25l", large_from) != std::string::npos;
  })) << run.output();
  // Built from the bytes after the resize alone, on a blank grid. A repaint of just the changed
  // cells would leave the banner row incomplete here.
  const VtScreen large(run.output().substr(large_from));
  EXPECT_EQ(large.row(0), utf8_banner_top());
  EXPECT_THAT(large.row(5), StartsWith("\xE2\x94\x82 + Using: "));
  EXPECT_FALSE(large.cursor_visible);
  run.send("x");
  const PtyResult r = run.finish(3000);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(r.termios_restored);
  close(reader);
}

}  // namespace
