#pragma once
// One [SETTINGS] line turned into a change of one setting, and the environment references that
// every configuration line may hold.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "platform/system_info.h"

namespace config {

// The largest values of the count settings: DIRRESERVE records of the directory section, and
// RESERVEAREAS records in all (no board above 99,999 can be kept in the area database).
inline constexpr std::uint32_t kLargestDirReserve = 100;
inline constexpr std::uint32_t kLargestReserveAreas = 99999;
// How many single-character edits an unknown key may be away from the key it is taken for.
inline constexpr std::size_t kNearEdits = 2;

// The whole part of the leading decimal number of a text (an optional minus, digits, an optional
// point and fraction; a text that does not begin with a number gives 0). Nullopt when the number
// lies below 0 or above `largest` (100.5 is above 100), however many digits it has.
std::optional<std::uint32_t> leading_whole_number(std::string_view text, std::uint32_t largest);

// Splits "key = value" at the first "=": key trimmed and upper-cased, value trimmed with its
// case kept (later "=" belong to it). False when there is no "=" or the key is empty.
bool GETSETTING(std::string_view line, std::string& key, std::string& value);

enum class YesNo { yes, no, none };
// "YES" or "NO" in any case, blanks around allowed; anything else is none.
YesNo YESNOCHECK(std::string_view text);

// What one [SETTINGS] line did.
struct [[nodiscard]] SettingLine {
  bool accepted = false;      // false: the line is to be reported
  std::optional<bool> color;  // a COLOR line's answer, for the caller to apply to the screen
};

// Applies one [SETTINGS] line (trimmed, comment-free, expanded) to where its key lands (see
// settings.h). Not accepted when the line is to be reported: no "=", an unknown key or a bad
// value. A rejected line changes nothing, except that an out-of-range DIRRESERVE or RESERVEAREAS
// becomes 0. `utf8` is the same line as the file spells it, for a line written in
// UTF-8 (`line` being its code-page-437 form): the settings that name a file or a directory
// (FMAIL, CONCORD, DATABASE, LOGNAME) take their value from it, so that they name what they spell
// whatever its letters; every other value is code page 437.
SettingLine SETSETTING(std::string_view line, RunSettings& run, Settings& settings,
                       std::optional<std::string_view> utf8 = std::nullopt);

// For a key that is not one of [SETTINGS] (upper-cased): the one key it is at most kNearEdits
// single-character insertions, deletions or replacements away from; nullopt when no key or
// more than one is that close, and for a known key.
std::optional<std::string_view> near_setting_key(std::string_view key);

// The one of `known_words` that `word` is at most kNearEdits single-character insertions,
// deletions or replacements away from; nullopt when none or more than one is that close.
std::optional<std::string_view> near_word(std::string_view word,
                                          std::span<const std::string_view> known_words);

// For a line of a YES/NO key whose value is neither: "KEY=YES" or "KEY=NO" where the value is
// within kNearEdits of exactly one of them; nullopt for every other line.
std::optional<std::string> near_yes_no_setting(std::string_view line);

// Every key of [SETTINGS]; the user guide and the manual page explain each of them.
std::vector<std::string_view> setting_keys();

// The line with its environment references expanded: "%NAME%" becomes the variable's trimmed
// value (empty when unset), "%%" a single "%", and "%NAME=text%" / "%NAME#text%" keep the rest of
// the line only when the variable is / is not the text. A "%" without a partner stays as it is.
// Names are compared as the host compares them; expanded values are not scanned again. The names of
// plain references to variables that are not set are added to `unset` (conditions count them as
// empty silently: testing whether a variable is set is what they are for).
std::string TRANSENV(std::string_view line, platform::SystemInfo& info,
                     std::vector<std::string>* unset = nullptr);

}  // namespace config
