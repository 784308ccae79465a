#pragma once
// The names a replacement has until it is committed, the same on every host: ".NAME.PID-N.tmp"
// beside the target NAME. The writer's process id in the name lets a later run tell an ended
// writer's leftover from a live writer's file; the leading dot keeps it out of plain listings.
// Written over the character type, as one host names files in UTF-16.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The `counter`-th temporary name of process `process_id` for the target named `name`.
template <class Char>
std::basic_string<Char> temporary_name(std::basic_string_view<Char> name, std::uint64_t process_id,
                                       std::uint64_t counter) {
  std::basic_string<Char> out(1, Char('.'));
  out += name;
  auto add_number = [&out](std::uint64_t n) {
    const std::string digits = std::to_string(n);
    out.append(digits.begin(), digits.end());
  };
  out += Char('.');
  add_number(process_id);
  out += Char('-');
  add_number(counter);
  for (const char c : std::string_view(".tmp")) out += Char(c);
  return out;
}

// The process id in `entry` when it is a temporary name that temporary_name makes for `name`,
// else 0 (also for a process id of 0, or of more than 9 digits).
template <class Char>
std::uint64_t temporary_writer(std::basic_string_view<Char> entry,
                               std::basic_string_view<Char> name) {
  constexpr std::size_t kSuffix = 4;  // ".tmp"
  if (entry.size() < name.size() + 2 + 3 + kSuffix || entry[0] != Char('.') ||
      entry.substr(1, name.size()) != name || entry[1 + name.size()] != Char('.'))
    return 0;
  const std::basic_string_view<Char> tail = entry.substr(entry.size() - kSuffix);
  for (std::size_t i = 0; i < kSuffix; ++i)
    if (tail[i] != Char(".tmp"[i])) return 0;
  const std::basic_string_view<Char> numbers =
      entry.substr(name.size() + 2, entry.size() - name.size() - 2 - kSuffix);
  const std::size_t dash = numbers.find(Char('-'));
  if (dash == 0 || dash == numbers.npos || dash > 9 || dash + 1 == numbers.size()) return 0;
  std::uint64_t pid = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i == dash) continue;
    if (numbers[i] < Char('0') || numbers[i] > Char('9')) return 0;
    if (i < dash) pid = pid * 10 + static_cast<std::uint64_t>(numbers[i] - Char('0'));
  }
  return pid;
}

}  // namespace platform
