/*
 * Turns the bytes of MAREAS.DAT into MareasRecord values, with positions taken from the layout
 * constants. Parsing does not judge content: a wrong magic, an overlong length byte or a nonzero
 * pad is stored as found. layout_faults() then works on the parsed record alone and describes what
 * breaks the layout, so a damaged record can still be read and shown.
 */
#include "concord/mareas_reader.h"

#include <algorithm>
#include <stdexcept>

#include "base/little_endian.h"
#include "codec/fields.h"

namespace concord {

namespace {

namespace m = concord::mareas;
using Record = std::span<const std::uint8_t, m::kRecordSize>;

// The result holds 32 bits, so `f` may be at most four bytes; the six-byte pads of a security
// block go through wide() instead.
std::uint32_t u(codec::Bytes bytes, const m::Field& f) {
  return codec::field(bytes, f.offset, static_cast<int>(f.size));
}

// Pads wider than four bytes; only ever compared with zero.
std::uint64_t wide(codec::Bytes bytes, const m::Field& f) {
  return base::le::get(bytes.subspan(f.offset, f.size));
}

// Splits the field's characters at the length byte and keeps both parts, so nothing stored is
// lost. In the group field, width 3, a length of 2 gives two characters of text and one of fill. A
// length of 5 is cut to 3 for the text, leaves the fill empty, and stays 5 in `length` for
// check_text() to find.
MareasText text(codec::Bytes bytes, const m::Field& f) {
  MareasText t;
  t.length = bytes[f.offset];
  const std::size_t width = f.size - 1;
  const std::size_t kept = std::min<std::size_t>(t.length, width);
  const auto* chars = reinterpret_cast<const char*>(bytes.data() + f.offset + 1);
  t.text.assign(chars, kept);
  t.fill.assign(chars + kept, width - kept);
  return t;
}

// The offsets in m::block count from the start of a block, so the block is cut out first: the
// level of the second one is at 213 + 3 = 216 in the record.
MareasSecurityBlock block(codec::Bytes record, const m::Field& at) {
  const codec::Bytes b = record.subspan(at.offset, at.size);
  MareasSecurityBlock s;
  s.pad_0 = u(b, m::block::kPad0);
  s.BLOCKBYTE = u(b, m::block::kBlockByte);
  s.SECURITY = u(b, m::block::kLevel);
  s.FLAGSON = u(b, m::block::kFlagsOn);
  s.pad_9 = wide(b, m::block::kPad9);
  s.FLAGSOFF = u(b, m::block::kFlagsOff);
  s.pad_19 = wide(b, m::block::kPad19);
  return s;
}

void check_text(std::vector<std::string>& faults, const char* name, const MareasText& t,
                const m::Field& f) {
  if (t.length > f.width()) {
    faults.push_back(std::string(name) + ": length byte " + std::to_string(t.length) +
                     " exceeds width " + std::to_string(f.width()));
  }
  // An overlong length leaves no fill, so a field read by text() gets at most one of these two
  // faults.
  if (t.fill.find_first_not_of(' ') != std::string::npos) {
    faults.push_back(std::string(name) + ": fill is not blanks");
  }
}

void check_zero(std::vector<std::string>& faults, const std::string& name, std::uint64_t value) {
  if (value != 0) faults.push_back(name + ": " + std::to_string(value) + " instead of 0");
}

}  // namespace

MareasRecord parse_record(Record record) {
  const codec::Bytes b = record;
  MareasRecord r;
  r.magic = u(b, m::kMagicField);
  r.flags = u(b, m::kFlags);
  r.BASEKIND = u(b, m::kBaseKind);
  r.BASEPATH = text(b, m::kBasePath);
  r.name = text(b, m::kName);
  r.QWKDESC = text(b, m::kQwkDesc);
  r.group = text(b, m::kGroup);
  r.spare_text = text(b, m::kSpareText);
  r.BOARD = u(b, m::kBoard);
  r.TYPE = u(b, m::kType);
  r.COPIEDBYTE = u(b, m::kCopiedByte);
  r.MAPPEDBYTE = u(b, m::kMappedByte);
  r.BITCLASS = u(b, m::kBitClass);
  // Pairs the blocks with kSecurityBlocks by index, so the record may not hold more blocks than
  // that table's three.
  for (std::size_t i = 0; i < r.blocks.size(); ++i) r.blocks[i] = block(b, m::kSecurityBlocks[i]);
  r.VALUEA = u(b, m::kValueA);
  r.VALUEB = u(b, m::kValueB);
  r.VALUEC = u(b, m::kValueC);
  r.INDIR = u(b, m::kInDir);
  r.AKANO = u(b, m::kAkaNo);
  r.pad_272 = u(b, m::kPad272);
  r.ORIGIN = text(b, m::kOrigin);
  r.pad_334 = u(b, m::kPad334);
  r.constant_336 = u(b, m::kConstant336Field);
  r.OPENSDIR = u(b, m::kOpensDir);
  r.pad_340 = u(b, m::kPad340);
  r.TAG = text(b, m::kTag);
  return r;
}

MareasRecord parse_record(std::string_view record) {
  // The span below is given the full record size whatever the view holds; without this check a
  // shorter view would be read past its end.
  if (record.size() != m::kRecordSize) {
    throw std::length_error("a MAREAS.DAT record is " + std::to_string(m::kRecordSize) +
                            " bytes, not " + std::to_string(record.size()));
  }
  return parse_record(Record(reinterpret_cast<const std::uint8_t*>(record.data()), m::kRecordSize));
}

std::vector<MareasRecord> parse_file(std::span<const std::uint8_t> bytes) {
  std::vector<MareasRecord> records;
  records.reserve(bytes.size() / m::kRecordSize);
  // Stops at the last whole record and ignores leftover bytes: 1000 bytes give two records and
  // leave 190 unread. Input shorter than one record gives an empty list.
  for (std::size_t at = 0; at + m::kRecordSize <= bytes.size(); at += m::kRecordSize) {
    records.push_back(parse_record(bytes.subspan(at).first<m::kRecordSize>()));
  }
  return records;
}

std::vector<MareasRecord> parse_file(std::string_view bytes) {
  return parse_file(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The checks do not stop at the first fault, so one record can give several messages; an empty
// list means none was found.
std::vector<std::string> layout_faults(const MareasRecord& r) {
  std::vector<std::string> faults;
  if (r.magic != m::kMagic) faults.push_back("magic: " + std::to_string(r.magic));
  if (r.constant_336 != m::kConstant336) {
    faults.push_back("constant at 336: " + std::to_string(r.constant_336));
  }
  check_text(faults, "BASEPATH", r.BASEPATH, m::kBasePath);
  check_text(faults, "name", r.name, m::kName);
  check_text(faults, "QWKDESC", r.QWKDESC, m::kQwkDesc);
  check_text(faults, "group", r.group, m::kGroup);
  check_text(faults, "spare text", r.spare_text, m::kSpareText);
  check_text(faults, "ORIGIN", r.ORIGIN, m::kOrigin);
  check_text(faults, "TAG", r.TAG, m::kTag);
  // check_text() accepts a length up to the width, so a spare text of, say, 4 characters passes
  // there and needs this test of its own.
  if (r.spare_text.length != 0) faults.push_back("spare text: not empty");
  for (std::size_t i = 0; i < r.blocks.size(); ++i) {
    const std::string name = "security block " + std::to_string(i + 1);
    check_zero(faults, name + " pad 0", r.blocks[i].pad_0);
    check_zero(faults, name + " pad 9", r.blocks[i].pad_9);
    check_zero(faults, name + " pad 19", r.blocks[i].pad_19);
    if (r.blocks[i].BLOCKBYTE != r.blocks[0].BLOCKBYTE) {
      faults.push_back(name + ": BLOCKBYTE differs from block 1");
    }
  }
  check_zero(faults, "pad 272", r.pad_272);
  check_zero(faults, "pad 334", r.pad_334);
  check_zero(faults, "pad 340", r.pad_340);
  return faults;
}

}  // namespace concord
