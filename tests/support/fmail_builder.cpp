/*
 * Turns plain structs into the bytes of FMAIL.CFG and FMAIL.AR and writes them through a file
 * system. The configuration and each area are laid out in a zero-filled Image at the offsets
 * below, so what is not set stays zero; write_fmail then stores both results. Stamps, counts and
 * sizes can be overridden, which allows files whose header disagrees with their content. Data that
 * does not fit its layout raises logic_error, and a failed write raises runtime_error.
 */
#include "support/fmail_builder.h"

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>

namespace support {
namespace {

// A byte image that fields are written into at fixed offsets, little-endian.
class Image {
 public:
  explicit Image(std::size_t size) : bytes_(size, '\0') {}
  void u8(std::size_t at, std::uint32_t value) { put(at, value, 1); }
  void u16(std::size_t at, std::uint32_t value) { put(at, value, 2); }
  void u32(std::size_t at, std::uint32_t value) { put(at, value, 4); }
  // Zero-padded; a text as long as the field fills it without a zero byte.
  void text(std::size_t at, std::size_t width, const std::string& value) {
    // A longer text is cut at the field's width and then has no closing zero.
    const std::size_t n = std::min(width, value.size());
    // Checks the whole field and not just the text, so a wrong offset is caught even with a short
    // or empty value.
    check(at, width);
    std::copy_n(value.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::string& bytes() { return bytes_; }

 private:
  void put(std::size_t at, std::uint32_t value, std::size_t width) {
    check(at, width);
    // Low byte first: 0x1234 as a u16 is stored as 34 12. Bits above the width are dropped.
    for (std::size_t i = 0; i < width; ++i) bytes_[at + i] = static_cast<char>(value >> (8 * i));
  }
  void check(std::size_t at, std::size_t width) const {
    if (at + width > bytes_.size()) throw std::logic_error("fmail builder: field past the end");
  }
  std::string bytes_;
};

// FMAIL.CFG: the netmail data are arrays over the 32 AKAs, element i at base + width * i.
constexpr std::size_t kCfgSize = 18432;
constexpr std::size_t kAkas = 32;
constexpr std::size_t kMaxExports = 42;  // reserved, zero, before FMail 1.4x
constexpr std::size_t kHudsonPath = 0x0200;
constexpr std::size_t kGroupNames = 0x0A00;
// 32 names of 51 bytes take 0x660 bytes and end exactly where kQwkNames begins.
constexpr std::size_t kBoardNames = 0x32C0;
constexpr std::size_t kQwkNames = 0x3920;
constexpr std::size_t kCopiedBytes = 0x3B00;
constexpr std::size_t kValuesA = 0x3B20;
constexpr std::size_t kValuesC = 0x3B60;
constexpr std::size_t kOptionBytes = 0x3BC0;
constexpr std::size_t kOptionWords = 0x3C00;
constexpr std::size_t kBlockBytes = 0x3D60;
constexpr std::size_t kValuesB = 0x3DA0;
constexpr std::size_t kThreeWays = 0x3DE0;
// Each of the three sets has 64 bytes of levels (32 * 2) followed by 256 bytes of flag pairs (32 *
// 8), so the next set starts 0x140 further on.
constexpr std::size_t kLevels[3] = {0x3E00, 0x3F40, 0x4080};
constexpr std::size_t kFlagSets[3] = {0x3E40, 0x3F80, 0x40C0};
constexpr std::size_t kNetmailBoards = 0x4500;
constexpr std::size_t kAddresses = 0x4580;

// FMAIL.AR: header, then records at 50 + (k - 1) * record size.
constexpr std::size_t kHeaderBytes = 50;
constexpr std::size_t kRecordLayout = 1024;  // a whole FMail 1.2x area record
// 247 + 64 * 8 = 759, the offset where the security fields follow; leaving this block out is what
// moves them by 512.
constexpr std::size_t kExportNodes = 64;     // in the 1.2x record, 8 bytes each from 247
// The later record: no export block, so the 1.2x fields from 759 on lie 512 bytes lower; from
// 512 on, the export links of 10 bytes (an address and a flag word).
constexpr std::size_t kLaterShift = 512;
constexpr std::size_t kLaterLinks = 512;

}  // namespace

// XOR with the same constant undoes itself, so this also turns a stored stamp back into a time.
std::uint32_t fmail_stored_stamp(std::uint32_t unix_time) { return unix_time ^ 0xE534A17Bu; }

std::string FmailConfig::bytes() const {
  // One more element would run into the array that follows, which the bounds check of Image cannot
  // notice.
  if (akas.size() > kAkas) throw std::logic_error("fmail builder: more than 32 AKAs");
  Image cfg(kCfgSize);
  cfg.u8(0, version_major);
  cfg.u8(1, version_minor);
  cfg.u32(2, stored_stamp.value_or(fmail_stored_stamp(created)));
  cfg.u16(kMaxExports, max_exports);
  cfg.text(kHudsonPath, 48, hudson_path);
  for (std::size_t n = 0; n < group_names.size(); ++n) {
    cfg.text(kGroupNames + 27 * n, 27, group_names[n]);
  }
  for (std::size_t i = 0; i < akas.size(); ++i) {
    const FmailAka& aka = akas[i];
    const BoardOptions& o = aka.options;
    cfg.u16(kAddresses + 10 * i, aka.address.zone);
    cfg.u16(kAddresses + 10 * i + 2, aka.address.net);
    cfg.u16(kAddresses + 10 * i + 4, aka.address.node);
    cfg.u16(kAddresses + 10 * i + 6, aka.address.point);
    cfg.u16(kNetmailBoards + 2 * i, aka.netmail_board);
    cfg.text(kBoardNames + 51 * i, 51, aka.board_name);
    cfg.text(kQwkNames + 13 * i, 13, aka.qwk_name);
    cfg.u8(kCopiedBytes + i, o.copied_byte);
    cfg.u16(kValuesA + 2 * i, o.value_a);
    cfg.u16(kValuesB + 2 * i, o.value_b);
    cfg.u16(kValuesC + 2 * i, o.value_c);
    cfg.u8(kOptionBytes + i, o.option_byte);
    cfg.u16(kOptionWords + 2 * i, o.option_word);
    cfg.u16(kBlockBytes + 2 * i, o.block_byte);
    cfg.u8(kThreeWays + i, o.three_way);
    for (std::size_t b = 0; b < 3; ++b) {
      cfg.u16(kLevels[b] + 2 * i, o.security[b].level);
      cfg.u32(kFlagSets[b] + 8 * i, o.security[b].flags_on);
      cfg.u32(kFlagSets[b] + 8 * i + 4, o.security[b].flags_off);
    }
  }
  std::string out = std::move(cfg.bytes());
  // A file_size below 18432 cuts off the end of the layout, and a larger one adds zeros.
  out.resize(file_size, '\0');
  return out;
}

namespace {

std::string area_record(const FmailArea& area, std::size_t export_links) {
  // No export links selects the 1.2x layout; with any other number the record grows with it, so 64
  // links make 512 + 640 = 1152 bytes.
  const bool later = export_links != 0;
  const std::size_t capacity = later ? export_links : kExportNodes;
  if (area.export_to.size() > capacity) throw std::logic_error("fmail builder: too many exports");
  Image rec(later ? kLaterLinks + 10 * export_links : kRecordLayout);
  const std::size_t shift = later ? kLaterShift : 0;  // of the fields from 759 on
  const BoardOptions& o = area.options;
  rec.text(0, 2, "AE");
  rec.text(4, 51, area.tag);
  rec.text(55, 51, area.comment);
  rec.u16(106, (area.active ? 1u : 0u) | (area.local ? 256u : 0u) |
                   (later && area.export_to_bbs ? 4096u : 0u));
  rec.u8(110, area.base_kind);
  rec.text(111, 61, area.path);
  rec.u16(172, area.board);
  rec.text(174, 59, area.origin);
  rec.u16(233, area.aka);
  const bool letter = area.group >= 'A' && area.group <= 'Z';
  // Group 'A' is bit 0 and 'C' is bit 2, value 4. A group that is no capital letter gives an empty
  // mask unless group_mask is set.
  rec.u32(235, area.group_mask.value_or(letter ? 1u << (area.group - 'A') : 0u));
  rec.u16(241, o.value_c);
  rec.u16(243, o.value_a);
  rec.u16(245, o.value_b);
  for (std::size_t n = 0; n < area.export_to.size(); ++n) {
    const FidoAddress& a = area.export_to[n];
    // The third export (n = 2) lies at 532 in the later layout and at 263 in the 1.2x one. The
    // flag word that ends a later link is left zero.
    const std::size_t at = later ? kLaterLinks + 10 * n : 247 + 8 * n;
    rec.u16(at, a.zone);
    rec.u16(at + 2, a.net);
    rec.u16(at + 4, a.node);
    rec.u16(at + 6, a.point);
  }
  for (std::size_t b = 0; b < 3; ++b) {
    // Each set takes 10 bytes, a level and two flag words of 4 bytes: the levels are at 759, 769
    // and 779, or at 247, 257 and 267 in the later layout.
    rec.u16(759 - shift + 10 * b, o.security[b].level);
    rec.u32(761 - shift + 10 * b, o.security[b].flags_on);
    rec.u32(765 - shift + 10 * b, o.security[b].flags_off);
  }
  rec.u8(799 - shift, o.option_byte);
  rec.u8(809 - shift, o.copied_byte);
  rec.text(810 - shift, 13, area.qwk_name);
  rec.u16(823 - shift, o.block_byte);
  rec.u16(825 - shift, o.option_word);
  rec.u8(827 - shift, o.three_way);
  return std::move(rec.bytes());
}

}  // namespace

std::uint16_t FmailAreaFile::written_record_size() const {
  // Must match the size area_record gives its image, or records would be cut or padded unasked.
  const std::size_t own = export_links != 0 ? kLaterLinks + 10 * export_links : kRecordLayout;
  // The header field has 16 bits, so 6502 links are the most that fit; this is tested even when
  // record_size overrides the result.
  if (own > 0xFFFF) throw std::logic_error("fmail builder: record too large");
  return record_size.value_or(static_cast<std::uint16_t>(own));
}

std::string FmailAreaFile::bytes() const {
  Image header(kHeaderBytes);
  header.text(0, 32, id_text);
  header.u16(32, revision);
  header.u16(34, data_type);
  header.u16(36, header_size);
  header.u32(38, created);
  header.u32(42, modified);
  header.u16(46, stated_record_count.value_or(static_cast<std::uint16_t>(areas.size())));
  const std::uint16_t size = written_record_size();
  // Only the header changes with stated_record_size; the records below keep the size actually
  // written.
  header.u16(48, stated_record_size.value_or(size));
  std::string out = std::move(header.bytes());
  for (const FmailArea& area : areas) {
    std::string rec = area_record(area, export_links);
    rec.resize(size, '\0');  // a shorter record size cuts fields off, a larger pads
    out += rec;
  }
  return out;
}

void write_file(platform::FileSystem& fs, const std::string& path, const std::string& bytes) {
  auto file = fs.create_replacement(path);
  const std::span<const std::uint8_t> from(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  // Evaluated from left to right, so nothing is committed after a failed create or write.
  if (!file || !(*file)->write(from) || !(*file)->commit()) {
    throw std::runtime_error("fmail builder: cannot write " + path);
  }
}

void write_fmail(platform::FileSystem& fs, const std::string& dir, const FmailConfig& cfg,
                 const FmailAreaFile& ar) {
  // The name is appended directly, so dir must be empty or end with a separator.
  write_file(fs, dir + "FMAIL.CFG", cfg.bytes());
  write_file(fs, dir + "FMAIL.AR", ar.bytes());
}

}  // namespace support
