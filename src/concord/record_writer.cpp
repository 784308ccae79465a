#include "concord/record_writer.h"

#include <span>
#include <stdexcept>

#include "codec/fields.h"
#include "concord/mareas_layout.h"
#include "fmail/area_rules.h"
#include "report/trace.h"

namespace concord {

namespace {

namespace m = concord::mareas;

// Appends fields in layout order and checks that each lands where the layout says, so a
// field added or resized in one place only cannot shift the rest of the record unnoticed.
class RecordBuilder {
 public:
  RecordBuilder() { bytes_.reserve(m::kRecordSize); }

  void put(const m::Field& field, const std::string& encoded) {
    if (bytes_.size() != field.offset || encoded.size() != field.size) {
      throw std::logic_error("MAREAS.DAT field at offset " + std::to_string(field.offset) +
                             " built at " + std::to_string(bytes_.size()) + " with " +
                             std::to_string(encoded.size()) + " bytes");
    }
    bytes_ += encoded;
  }
  void integer(const m::Field& field, std::uint32_t value) {
    put(field, codec::DEC2BIN(value, static_cast<int>(field.size)));
  }
  void text(const m::Field& field, const std::string& value) {
    put(field, codec::PUTBSTRING(value, field.width()));
  }
  void zeros(const m::Field& field) { put(field, std::string(field.size, '\0')); }

  std::string take() {
    if (bytes_.size() != m::kRecordSize) throw std::logic_error("MAREAS.DAT record is short");
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
};

std::string security_block(std::uint32_t block_byte, std::uint32_t level, std::uint32_t flags_on,
                           std::uint32_t flags_off) {
  namespace b = m::block;
  auto u = [](std::uint32_t value, const m::Field& f) {
    return codec::DEC2BIN(value, static_cast<int>(f.size));
  };
  std::string out;
  out += std::string(b::kPad0.size, '\0');
  out += u(block_byte, b::kBlockByte);
  out += u(level, b::kLevel);
  out += u(flags_on, b::kFlagsOn);
  out += std::string(b::kPad9.size, '\0');
  out += u(flags_off, b::kFlagsOff);
  out += std::string(b::kPad19.size, '\0');
  return out;
}

std::string group_string(const fmail::AreaEntry& entry, const config::GroupTables& groups) {
  // group_of answers the text in GROUPNO itself, the net group for 0, the echo group for
  // 1..26 and the empty string for a number it has no table entry for.
  return fmail::group_of(entry, groups).CGROUP;
}

}  // namespace

std::uint32_t record_flags(const fmail::AreaEntry& entry) {
  std::uint32_t flags = entry.ATTRIBUTES;
  flags = entry.ISDIR ? codec::OR(flags, m::kFlagDirectory) : codec::AND(flags, ~m::kFlagDirectory);
  flags = entry.ACTIVE ? codec::OR(flags, m::kFlagActive) : codec::AND(flags, ~m::kFlagActive);
  return flags;
}

std::string build_record(const fmail::AreaEntry& entry, const config::Settings& settings,
                         const config::GroupTables& groups) {
  RecordBuilder r;
  r.integer(m::kMagicField, m::kMagic);
  r.integer(m::kFlags, record_flags(entry));
  r.integer(m::kBaseKind, entry.BASEKIND);
  r.text(m::kBasePath, entry.BASEPATH);
  r.text(m::kName, settings.AREATAGASNAME ? entry.TAG : entry.COMMENT);
  r.text(m::kQwkDesc, entry.QWKDESC);
  r.text(m::kGroup, group_string(entry, groups));
  r.text(m::kSpareText, "");
  r.integer(m::kBoard, entry.BOARD);
  r.integer(m::kType, entry.TYPE);
  r.integer(m::kCopiedByte, entry.COPIEDBYTE);
  r.integer(m::kMappedByte, entry.MAPPEDBYTE);
  r.integer(m::kBitClass, entry.BITCLASS);
  r.put(m::kSecurity1,
        security_block(entry.BLOCKBYTE, entry.SECURITY1, entry.FLAGSON1, entry.FLAGSOFF1));
  r.put(m::kSecurity2,
        security_block(entry.BLOCKBYTE, entry.SECURITY2, entry.FLAGSON2, entry.FLAGSOFF2));
  r.put(m::kSecurity3,
        security_block(entry.BLOCKBYTE, entry.SECURITY3, entry.FLAGSON3, entry.FLAGSOFF3));
  r.integer(m::kValueA, entry.VALUEA);
  r.integer(m::kValueB, entry.VALUEB);
  r.integer(m::kValueC, entry.VALUEC);
  r.integer(m::kInDir, entry.INDIR);
  r.integer(m::kAkaNo, entry.AKANO);
  r.zeros(m::kPad272);
  r.text(m::kOrigin, settings.CONVERTORIGIN ? entry.ORIGIN : "");
  r.zeros(m::kPad334);
  r.integer(m::kConstant336Field, m::kConstant336);
  r.integer(m::kOpensDir, entry.OPENSDIR);
  r.zeros(m::kPad340);
  r.text(m::kTag, entry.TAG);
  return r.take();
}

bool WRITECONAR(report::Run& run, fmail::AreaEntry& entry, platform::File& file,
                const std::string& path, const config::Settings& settings,
                const config::GroupTables& groups) {
  KV_ROUTINE("WRITECONAR");
  entry.ATTRIBUTES = record_flags(entry);
  const std::string record = build_record(entry, settings, groups);
  run.STDOUT("- Writing " + std::to_string(record.size()) + " bytes to file " + path);
  KV_LINE();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(record.data()),
                                            record.size());
  if (file.write(bytes) < record.size()) {
    run.STDOUT("! Error while writing to Concord area-configuration " + path);
    return false;
  }
  return true;
}

}  // namespace concord
