#include "platform/windows/console_guard.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "base/error.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

constexpr char kScreenReset[] = "\x1b[0m\x1b[?25h";

// Reached from console events, which run on a thread of their own, and from exit and crash
// handlers: plain globals, touched through atomics.
std::atomic<ConsoleApi*> g_api{nullptr};
// Set while a changed mode still has to be put back. restore() swaps it to false, so of several
// threads only one does the work.
std::atomic<bool> g_input_pending{false};
std::atomic<bool> g_output_pending{false};
std::atomic<bool> g_break{false};
std::atomic<bool> g_raw{false};
std::atomic<bool> g_vt{false};
std::uint32_t g_saved_input = 0;
std::uint32_t g_saved_output = 0;
CursorShape g_saved_cursor{};
bool g_cursor_saved = false;
HANDLE g_wake = nullptr;
bool g_atexit_registered = false;
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
void (*g_previous_abort)(int) = SIG_DFL;

void at_process_exit() { ConsoleGuard::restore(); }

LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
  ConsoleGuard::restore();
  return g_previous_filter ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int sig) {
  ConsoleGuard::restore();
  // With the earlier handler back in place, raising again ends the process as it would have
  // without the guard.
  std::signal(sig, g_previous_abort);
  std::raise(sig);
}

}  // namespace

ConsoleGuard::ConsoleGuard(ConsoleApi& api, bool keyboard, bool screen) {
  if (g_api.load())
    throw base::Error("a second console guard", base::GenCode::kInternal, "ConsoleGuard");
  g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_wake)
    throw base::Error("cannot create an event", base::GenCode::kInternal, "CreateEvent",
                      static_cast<int>(GetLastError()));
  g_break = false;
  g_raw = g_vt = false;
  g_cursor_saved = false;
  if (keyboard && api.input_mode(g_saved_input)) {
    g_raw = api.set_input_mode(raw_input_mode(g_saved_input));
    if (g_raw)
      g_input_pending = true;
    else
      api.set_input_mode(g_saved_input);  // a refused mode may have been taken in part
  }
  if (screen && api.output_mode(g_saved_output)) {
    g_cursor_saved = api.cursor(g_saved_cursor);
    g_output_pending = true;
    g_vt = api.set_output_mode(vt_output_mode(g_saved_output));
    if (!g_vt) {
      // No VT processing (Windows before 10): nothing to reset.
      api.set_output_mode(g_saved_output);
      g_output_pending = false;
      g_cursor_saved = false;
    }
  }
  g_api = &api;
  api.catch_events(true);
  if (!g_atexit_registered) g_atexit_registered = std::atexit(at_process_exit) == 0;
  g_previous_filter = SetUnhandledExceptionFilter(on_crash);
  g_previous_abort = std::signal(SIGABRT, on_abort);
  if (g_previous_abort == SIG_ERR) g_previous_abort = SIG_DFL;
}

ConsoleGuard::~ConsoleGuard() {
  ConsoleApi* api = g_api.load();
  std::signal(SIGABRT, g_previous_abort);
  SetUnhandledExceptionFilter(g_previous_filter);
  if (api) api->catch_events(false);
  // Needs g_api, so it comes before the pointer is cleared.
  restore();
  g_api = nullptr;
  CloseHandle(g_wake);
  g_wake = nullptr;
}

bool ConsoleGuard::raw() const { return g_raw; }
bool ConsoleGuard::vt() const { return g_vt; }
bool ConsoleGuard::break_requested() const { return g_break; }
void* ConsoleGuard::wake_event() const { return g_wake; }

void ConsoleGuard::restore() {
  ConsoleApi* api = g_api.load();
  if (!api) return;
  if (g_input_pending.exchange(false)) api->set_input_mode(g_saved_input);
  if (g_output_pending.exchange(false)) {
    // The reset goes out while VT processing is still on; after the old mode is back it could show
    // as plain characters.
    api->write(kScreenReset);
    if (g_cursor_saved) api->set_cursor(g_saved_cursor);
    api->set_output_mode(g_saved_output);
  }
}

bool ConsoleGuard::on_event(ConsoleEvent event) {
  // The exchange returns the old value: false for the first break, true for the second, which
  // falls through to restore(). A close event never touches g_break.
  if (event == ConsoleEvent::kBreak && !g_break.exchange(true)) {
    if (g_wake) SetEvent(g_wake);
    return true;
  }
  // Asked twice, or the console goes away: the run is not ending on its own.
  restore();
  return false;
}

}  // namespace platform
