#include "platform/windows/host.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "platform/windows/wide.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

// The version the kernel reports; GetVersionEx reports an older one to programs without a
// manifest that claims the newer systems.
struct Version {
  // All zero means the version could not be found; host_os_name() then gives the bare name.
  unsigned long major = 0, minor = 0, build = 0;
};

Version system_version() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  Version v;
  // ntdll is loaded in every process, so its handle is only looked up and needs no release.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return v;
  const auto get = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (get && get(&info) == 0) v = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
  return v;
}

}  // namespace

double HostClock::seconds_since_midnight() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // Whole hundredths, cut and not rounded: 13:05:07.089 gives 47107.08, as 89 / 10 is 8 in
  // integers.
  return t.wHour * 3600 + t.wMinute * 60 + t.wSecond + (t.wMilliseconds / 10) / 100.0;
}

Date HostClock::today() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wDayOfWeek};
}

std::string HostSystemInfo::host_os_name() {
  const Version v = system_version();
  if (v.major == 0) return "Windows";
  return "Windows " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.build);
}

long HostSystemInfo::free_memory_kb() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  const unsigned long long kb = status.ullAvailPhys / 1024;
  // A long has 32 bits on Windows, so the count is capped at LONG_MAX instead of wrapping to a
  // negative number.
  return kb > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(kb);
}

std::string HostSystemInfo::program_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    // A result as large as the buffer means the path was cut. With 300 characters the first call
    // fills all 260, the buffer doubles to 520, and the second call returns 300.
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::wstring full(buffer.begin(), buffer.end());
  bool exact = false;
  std::string path = wide_to_cp437(full, &exact);
  if (exact) return path;
  std::vector<wchar_t> short_name(full.size() + 1);
  const DWORD n =
      GetShortPathNameW(full.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
  // When the buffer is too small the call returns the size it needs, so only a smaller n means
  // that the name was written.
  if (n > 0 && n < short_name.size()) {
    std::string short_path = wide_to_cp437(std::wstring(short_name.data(), n), &exact);
    if (exact) return short_path;
  }
  // No exact spelling exists in either form: the inexact long path is the last resort.
  return path;
}

std::optional<std::string> HostSystemInfo::env(const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos) return std::nullopt;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return std::nullopt;
  const std::wstring wanted = cp437_to_wide(name);
  std::optional<std::string> value;
  // "NAME=value" strings one after the other, ended by an empty one. Names that start with "="
  // are the hidden per-drive directories. Names are matched in any letter case, as cmd matches
  // %ProgramData% and %programdata%.
  for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    const std::size_t equals = text.find(L'=', 1);
    if (equals != wanted.size()) continue;
    if (CompareStringOrdinal(entry, static_cast<int>(equals), wanted.c_str(),
                             static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL) {
      value = wide_to_cp437(text.substr(equals + 1));
      break;
    }
  }
  FreeEnvironmentStringsW(block);
  return value;
}

std::optional<std::vector<std::string>> command_line_words(const wchar_t* command_line) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(command_line, &count);
  if (!wide) return std::nullopt;
  std::vector<std::string> words;
  // Starts at 1 because word 0 is the program name.
  for (int i = 1; i < count; ++i) words.push_back(wide_to_name(wide[i]));
  // The array and its strings are one block, so one call frees them all.
  LocalFree(wide);
  return words;
}

std::string os_error_text(int os_code) {
  wchar_t* text = nullptr;
  // Inserts are ignored because no arguments are passed for placeholders such as %1 in the
  // system's texts.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(os_code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "Windows error " + std::to_string(os_code);
  std::wstring_view message(text, n);
  // The system's texts end in CR LF and often a full stop: one line, as the other causes.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.remove_suffix(1);
  std::string result = wide_to_cp437(message);
  LocalFree(text);
  return result;
}

}  // namespace platform
