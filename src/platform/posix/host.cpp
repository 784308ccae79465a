#include "platform/posix/host.h"

#ifdef __linux__
#include <sys/auxv.h>
#endif
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace platform {

const std::tm& HostClock::local(std::time_t now) {
  if (now != converted_) {
    localtime_r(&now, &local_);
    converted_ = now;
  }
  return local_;
}

double HostClock::seconds_since_midnight() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const std::tm& local = this->local(tv.tv_sec);
  const long hundredths = tv.tv_usec / 10000;
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec +
         static_cast<double>(hundredths) / 100.0;
}

Date HostClock::today() {
  const std::tm& local = this->local(std::time(nullptr));
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

std::string HostSystemInfo::host_os_name() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown";
  return std::string(u.sysname) + " " + u.release;
}

long HostSystemInfo::free_memory_kb() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long value = 0;
  std::string unit;
  while (meminfo >> key >> value >> unit) {
    if (key == "MemAvailable:") return value;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? pages / 1024 * page_size : 0;
}

namespace {

// The path with its links resolved, when it names an executable regular file.
std::optional<std::string> executable(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string out(resolved);
  std::free(resolved);
  struct stat st {};
  if (::stat(out.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(out.c_str(), X_OK) != 0)
    return std::nullopt;
  return out;
}

}  // namespace

std::string program_from_command(const std::string& command, const std::string& search_path) {
  if (command.empty()) return "";
  if (command.find('/') != std::string::npos) return executable(command).value_or("");
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = search_path.find(':', start);
    const std::string dir = search_path.substr(start, end - start);
    if (auto found = executable((dir.empty() ? "." : dir) + "/" + command)) return *found;
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

std::string program_from_exec_name(const std::string& exec_name) {
  if (exec_name.empty()) return "";
  return executable(exec_name.find('/') == std::string::npos ? "./" + exec_name : exec_name)
      .value_or("");
}

std::string HostSystemInfo::program_path() {
  // Links in /proc name the file itself; a path too long for the buffer comes back cut, and in
  // a chroot or a small container there may be no /proc at all.
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n > 0 && static_cast<std::size_t>(n) < buffer.size())
    return std::string(buffer.data(), static_cast<std::size_t>(n));
#ifdef __linux__
  // The kernel keeps the name execve was given, /proc or not. Without it nothing is sure: the
  // name the program was started by may be anything (exec -a), and the first program of that
  // name in PATH need not be this one.
  const auto exec_name = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  return exec_name ? program_from_exec_name(exec_name) : "";
#else
  const char* search_path = std::getenv("PATH");
  return program_from_command(command_, search_path ? search_path : "");
#endif
}

std::optional<std::string> HostSystemInfo::env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string os_error_text(int os_code) { return std::strerror(os_code); }

}  // namespace platform
