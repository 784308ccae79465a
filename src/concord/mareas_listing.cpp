/*
 * Lays a record out in fixed columns, with tag and name last because they are not padded. Text
 * longer than its column is kept whole and pushes the rest to the right.
 */
#include "concord/mareas_listing.h"

#include "codec/fields.h"

namespace concord {

namespace {

std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string record_kind(const MareasRecord& r) {
  if (r.is_dir()) return r.is_active() ? "DIR ACTIVE" : "DIR";
  return r.is_active() ? "ACTIVE" : "-";
}

std::string listing_header() { return "Board  Flags  Kind        Grp  InDir  Opens  Tag | Name"; }

// The widths must change together with the titles in listing_header: 10 is the length of "DIR
// ACTIVE", and 5 digits hold a two-byte directory number, at most 65535.
std::string listing_line(std::size_t board_no, const MareasRecord& r) {
  return right(std::to_string(board_no), 5) + "  " + codec::DEC2HEX(r.flags, 4) + "   " +
         left(record_kind(r), 10) + "  " + left(r.group.text, 3) + "  " +
         right(std::to_string(r.INDIR), 5) + "  " + right(std::to_string(r.OPENSDIR), 5) + "  " +
         r.TAG.text + " | " + r.name.text;
}

}  // namespace concord
