#pragma once
// The console calls that the console guard makes, behind an interface so that its handling of
// modes, cursor and break events is tested without a real console (wine has none).
#include <cstdint>
#include <string_view>

namespace platform {

struct CursorShape {
  std::uint32_t size = 25;  // percent of the cell
  bool visible = true;
  bool operator==(const CursorShape&) const = default;
};

struct ConsoleApi {
  virtual ~ConsoleApi() = default;
  // False when the handle is no console (redirected) or the call failed.
  virtual bool input_mode(std::uint32_t& mode) = 0;
  virtual bool set_input_mode(std::uint32_t mode) = 0;
  virtual bool output_mode(std::uint32_t& mode) = 0;
  virtual bool set_output_mode(std::uint32_t mode) = 0;
  virtual bool cursor(CursorShape& shape) = 0;
  virtual bool set_cursor(const CursorShape& shape) = 0;
  // Sends text (UTF-8, escape sequences included) to the console output.
  virtual bool write(std::string_view text) = 0;
  // Routes the console's break events (Ctrl-C, Ctrl-Break, closing the window) to
  // ConsoleGuard::on_event, or back to the default handling.
  virtual bool catch_events(bool on) = 0;
};

// Input without line editing, echo or the console's own Ctrl-C handling, so that Ctrl-C arrives
// as key 3; no mouse or quick-edit selection, which would stop the run while text is marked.
std::uint32_t raw_input_mode(std::uint32_t saved);
// Output that interprets VT/ANSI sequences.
std::uint32_t vt_output_mode(std::uint32_t saved);

// The console of this process: its standard output when that is a console, and the console
// input (CONIN$, so that keys come from the console even when standard input is redirected).
class WinConsoleApi : public ConsoleApi {
 public:
  // `keyboard`: also open the console input. A process without a console has neither.
  explicit WinConsoleApi(bool keyboard);
  ~WinConsoleApi() override;
  WinConsoleApi(const WinConsoleApi&) = delete;
  WinConsoleApi& operator=(const WinConsoleApi&) = delete;

  bool input_mode(std::uint32_t& mode) override;
  bool set_input_mode(std::uint32_t mode) override;
  bool output_mode(std::uint32_t& mode) override;
  bool set_output_mode(std::uint32_t mode) override;
  bool cursor(CursorShape& shape) override;
  bool set_cursor(const CursorShape& shape) override;
  bool write(std::string_view text) override;
  bool catch_events(bool on) override;

  void* input() const { return input_; }    // HANDLE; null when there is none
  void* output() const { return output_; }  // HANDLE

 private:
  void* input_ = nullptr;
  void* output_ = nullptr;
};

// Whether standard output is a console (terminal mode) rather than a file or pipe.
bool stdout_is_console();

}  // namespace platform
