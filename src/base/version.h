#pragma once
// The program's version as its banner, log and error report give it (code page 437).

namespace base {

inline constexpr const char* kVersionLine = "Korvalin V1.00\xE1-2 (7-May-97)";
inline constexpr const char* kVersion = "1.00\xE1-2";
inline constexpr const char* kCompDate = "7-May-97";
inline constexpr const char* kCompTime = "23:19:28";

}  // namespace base
