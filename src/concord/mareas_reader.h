#pragma once
// MAREAS.DAT read back field by field, for the tests and the listing tool. Nothing here
// judges the values; layout_faults says where a record departs from the form the writer keeps.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "concord/mareas_layout.h"

namespace concord {

// A length-prefixed text field as stored.
struct MareasText {
  std::uint8_t length = 0;  // the length byte
  std::string text;         // the first `length` characters (the whole field when it says more)
  std::string fill;         // the bytes after them, blanks in a well-formed field
  bool operator==(const MareasText&) const = default;
};

struct MareasSecurityBlock {
  std::uint32_t pad_0 = 0;
  std::uint32_t BLOCKBYTE = 0;
  std::uint32_t SECURITY = 0;  // the block's level
  std::uint32_t FLAGSON = 0;
  std::uint64_t pad_9 = 0;
  std::uint32_t FLAGSOFF = 0;
  std::uint64_t pad_19 = 0;
  bool operator==(const MareasSecurityBlock&) const = default;
};

struct MareasRecord {
  std::uint32_t magic = 0;
  std::uint32_t flags = 0;  // ATTRIBUTES with the directory (0x200) and active (0x001) bits
  std::uint32_t BASEKIND = 0;
  MareasText BASEPATH;
  MareasText name;  // TAG or COMMENT, by AREATAGASNAME
  MareasText QWKDESC;
  MareasText group;  // the Concord group string
  MareasText spare_text;
  std::uint32_t BOARD = 0;
  std::uint32_t TYPE = 0;
  std::uint32_t COPIEDBYTE = 0;
  std::uint32_t MAPPEDBYTE = 0;
  std::uint32_t BITCLASS = 0;
  std::array<MareasSecurityBlock, 3> blocks;  // blocks[0] holds SECURITY1, FLAGSON1, FLAGSOFF1
  std::uint32_t VALUEA = 0;
  std::uint32_t VALUEB = 0;
  std::uint32_t VALUEC = 0;
  std::uint32_t INDIR = 0;
  std::uint32_t AKANO = 0;
  std::uint32_t pad_272 = 0;
  MareasText ORIGIN;
  std::uint32_t pad_334 = 0;
  std::uint32_t constant_336 = 0;
  std::uint32_t OPENSDIR = 0;
  std::uint32_t pad_340 = 0;
  MareasText TAG;

  bool is_dir() const { return (flags & mareas::kFlagDirectory) != 0; }
  bool is_active() const { return (flags & mareas::kFlagActive) != 0; }
  bool operator==(const MareasRecord&) const = default;
};

MareasRecord parse_record(std::span<const std::uint8_t, mareas::kRecordSize> record);
// The same from a byte string; throws std::length_error unless it holds exactly one record.
MareasRecord parse_record(std::string_view record);

// Every whole record of a file, in board order (element 0 is board 1). Bytes after the last
// whole record are not returned; a caller that cares checks size % kRecordSize.
std::vector<MareasRecord> parse_file(std::span<const std::uint8_t> bytes);
std::vector<MareasRecord> parse_file(std::string_view bytes);

// What departs from the form every record is written in: the constants, zero padding, blank
// fill and length bytes within their fields. Empty for a well-formed record.
std::vector<std::string> layout_faults(const MareasRecord& record);

}  // namespace concord
