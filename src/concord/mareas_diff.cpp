/*
 * Compares two parsed files position by position, so an area that moved shows as differences on
 * the boards it left and reached, not as a move. Pairs that compare equal give no line; an unequal
 * pair goes through changes(), which lists the differing fields. Boards past the end of the
 * shorter file get a summary of the one record there is.
 */
#include "concord/mareas_diff.h"

#include <algorithm>

#include "codec/fields.h"
#include "concord/mareas_listing.h"

namespace concord {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// What a record is, in a few words: its name, tag and group.
std::string summary(const MareasRecord& r) {
  std::string out = quoted(r.name.text);
  if (r.TAG.text != r.name.text) out += " tag " + quoted(r.TAG.text);
  if (!r.group.text.empty()) out += " group " + quoted(r.group.text);
  return out;
}

// Pads to five characters so the lines stay aligned: board 12 becomes three blanks and "12". A
// longer number is kept whole.
std::string board_no(std::size_t board) {
  std::string digits = std::to_string(board);
  return digits.size() < 5 ? std::string(5 - digits.size(), ' ') + digits : digits;
}

// Every field that changed, by name; the fields without one (the record's constants, padding,
// fill, the values no Concord setting names) as "other fields" after them.
std::string changes(const MareasRecord& was, const MareasRecord& now) {
  std::vector<std::string> parts;
  MareasRecord rest = was;  // takes each named field's new value: what differs after is unnamed
  // Compares the characters only. Where just the length byte or fill differs it returns before the
  // copy, so that difference stays in `rest`.
  const auto text = [&](const char* what, MareasText MareasRecord::*field) {
    if ((was.*field).text == (now.*field).text) return;
    parts.push_back(std::string(what) + " " + quoted((was.*field).text) + " -> " +
                    quoted((now.*field).text));
    rest.*field = now.*field;
  };
  const auto number = [&](const char* what, std::uint32_t MareasRecord::*field) {
    if (was.*field == now.*field) return;
    parts.push_back(std::string(what) + " " + std::to_string(was.*field) + " -> " +
                    std::to_string(now.*field));
    rest.*field = now.*field;
  };
  text("name", &MareasRecord::name);
  text("tag", &MareasRecord::TAG);
  text("group", &MareasRecord::group);
  // These two bits are reported in words as the kind, so they are masked out of the flags test:
  // going from 0x201 to 0x200 adds no flags part.
  constexpr std::uint32_t kKindFlags = mareas::kFlagActive | mareas::kFlagDirectory;
  if (record_kind(was) != record_kind(now))
    parts.push_back("kind " + record_kind(was) + " -> " + record_kind(now));
  if ((was.flags & ~kKindFlags) != (now.flags & ~kKindFlags))
    parts.push_back("flags " + codec::DEC2HEX(was.flags, 4) + " -> " +
                    codec::DEC2HEX(now.flags, 4));
  rest.flags = now.flags;
  number("base kind", &MareasRecord::BASEKIND);
  text("base path", &MareasRecord::BASEPATH);
  text("QWK name", &MareasRecord::QWKDESC);
  number("Hudson board", &MareasRecord::BOARD);
  number("type", &MareasRecord::TYPE);
  number("in directory", &MareasRecord::INDIR);
  number("opens directory", &MareasRecord::OPENSDIR);
  // Blocks are numbered from 1 in the output, so index 0 reads "security 1".
  for (std::size_t i = 0; i < was.blocks.size(); ++i) {
    const MareasSecurityBlock& a = was.blocks[i];
    const MareasSecurityBlock& b = now.blocks[i];
    const std::string block = "security " + std::to_string(i + 1);
    if (a.SECURITY != b.SECURITY)
      parts.push_back(block + " level " + std::to_string(a.SECURITY) + " -> " +
                      std::to_string(b.SECURITY));
    if (a.FLAGSON != b.FLAGSON || a.FLAGSOFF != b.FLAGSOFF) parts.push_back(block + " flags");
    // Only the three named values are carried over. A change in a block's pads or BLOCKBYTE stays
    // in `rest` and comes out as "other fields".
    rest.blocks[i].SECURITY = b.SECURITY;
    rest.blocks[i].FLAGSON = b.FLAGSON;
    rest.blocks[i].FLAGSOFF = b.FLAGSOFF;
  }
  number("AKA", &MareasRecord::AKANO);
  text("origin", &MareasRecord::ORIGIN);
  if (!(rest == now)) parts.push_back("other fields");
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
    // `i` is below the larger of the two sizes, so when one file has no such board the other does,
    // and the record indexed in each branch exists.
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
