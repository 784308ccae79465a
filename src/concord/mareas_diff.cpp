/*
 * Walks two record lists in step, the index being the board number less one, and turns each
 * unequal pair or unpaired record into one line. Boards are paired by position, not by tag, so an
 * area that moved shows up as a change on both boards it touches.
 */
#include "concord/mareas_diff.h"

#include <algorithm>

#include "concord/mareas_listing.h"

namespace concord {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// What a record is, in a few words: its name, tag and group.
std::string summary(const MareasRecord& r) {
  // The tag is named only when it differs from the name, so a record that uses its tag as its name
  // doesn't show it twice.
  std::string out = quoted(r.name.text);
  if (r.TAG.text != r.name.text) out += " tag " + quoted(r.TAG.text);
  if (!r.group.text.empty()) out += " group " + quoted(r.group.text);
  return out;
}

std::string board_no(std::size_t board) {
  std::string digits = std::to_string(board);
  // Padding to five places keeps the lines aligned: 42 gets three blanks in front, while a number
  // of six digits is kept whole.
  return digits.size() < 5 ? std::string(5 - digits.size(), ' ') + digits : digits;
}

std::string changes(const MareasRecord& was, const MareasRecord& now) {
  std::vector<std::string> parts;
  const auto text = [&](const char* what, const MareasText& a, const MareasText& b) {
    if (a.text != b.text)
      parts.push_back(std::string(what) + " " + quoted(a.text) + " -> " + quoted(b.text));
  };
  text("name", was.name, now.name);
  text("tag", was.TAG, now.TAG);
  text("group", was.group, now.group);
  if (record_kind(was) != record_kind(now))
    parts.push_back("kind " + record_kind(was) + " -> " + record_kind(now));
  if (was.BASEKIND != now.BASEKIND)
    parts.push_back("base kind " + std::to_string(was.BASEKIND) + " -> " +
                    std::to_string(now.BASEKIND));
  text("base path", was.BASEPATH, now.BASEPATH);
  // Reached when two unequal records agree in all that is compared above, for example when only a
  // security level differs; the line then still says something.
  if (parts.empty()) parts.push_back("other fields");
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

}  // namespace

std::vector<std::string> board_differences(const std::vector<MareasRecord>& old_records,
                                           const std::vector<MareasRecord>& new_records) {
  std::vector<std::string> out;
  const std::size_t boards = std::max(old_records.size(), new_records.size());
  for (std::size_t i = 0; i < boards; ++i) {
    const std::string board = board_no(i + 1);
    // The index is below the longer list's size, so a board past the end of one list is sure to be
    // in the other.
    if (i >= new_records.size()) {
      out.push_back("- " + board + "  only in the old file: " + summary(old_records[i]));
    } else if (i >= old_records.size()) {
      out.push_back("+ " + board + "  only in the new file: " + summary(new_records[i]));
    } else if (!(old_records[i] == new_records[i])) {
      out.push_back("! " + board + "  " + changes(old_records[i], new_records[i]));
    }
  }
  return out;
}

}  // namespace concord
