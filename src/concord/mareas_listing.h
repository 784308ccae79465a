#pragma once
// A MAREAS.DAT record as one line for people reading the file: board number, record flags,
// group string, directory numbers, tag and name. The texts stay code page 437 as stored.
#include <cstddef>
#include <string>

#include "concord/mareas_reader.h"

namespace concord {

// What the record is: "DIR", "DIR ACTIVE", "ACTIVE" or "-".
std::string record_kind(const MareasRecord& record);
// The column titles, aligned with listing_line.
std::string listing_header();
// `board_no` is the record's 1-based position in the file.
std::string listing_line(std::size_t board_no, const MareasRecord& record);

}  // namespace concord
