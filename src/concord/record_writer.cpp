#include "concord/record_writer.h"

#include <span>
#include <string_view>

#include "base/text.h"
#include "codec/fields.h"
#include "concord/mareas_layout.h"
#include "fmail/area_rules.h"
#include "report/trace.h"

namespace concord {

namespace {

namespace m = concord::mareas;

// Appends fields in layout order into a record of `Size` bytes. The offset reached is part of
// each step's type, so a field written out of order, a field added or resized in one place
// only, or a record left short fails to compile instead of shifting the rest of the record.
template <std::size_t At, std::size_t Size>
class FieldsFrom {
 public:
  explicit FieldsFrom(std::string& bytes) : bytes_(bytes) {}

  template <m::Field F>
  FieldsFrom<F.end(), Size> integer(std::uint32_t value) {
    static_assert(F.offset == At, "field out of layout order");
    static_assert(F.size == 1 || F.size == 2 || F.size == 4, "integers are 1, 2 or 4 bytes");
    bytes_ += codec::DEC2BIN(value, static_cast<int>(F.size));
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  template <m::Field F>
  FieldsFrom<F.end(), Size> text(std::string_view value) {
    static_assert(F.offset == At, "field out of layout order");
    static_assert(F.size >= 1 && F.size <= 256, "a length byte counts at most 255 characters");
    bytes_ += codec::PUTBSTRING(value, F.width());
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  template <m::Field F>
  FieldsFrom<F.end(), Size> zeros() {
    static_assert(F.offset == At, "field out of layout order");
    bytes_.append(F.size, '\0');
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  // A field built whole elsewhere by a builder of the field's size (the security blocks: their
  // size is asserted with the layout).
  template <m::Field F>
  FieldsFrom<F.end(), Size> bytes(const std::string& built) {
    static_assert(F.offset == At, "field out of layout order");
    bytes_ += built;
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  void done() { static_assert(At == Size, "record left short"); }

 private:
  std::string& bytes_;
};

std::string security_block(std::uint32_t block_byte, std::uint32_t level, std::uint32_t flags_on,
                           std::uint32_t flags_off) {
  namespace b = m::block;
  std::string out;
  out.reserve(b::kSize);
  FieldsFrom<0, b::kSize>(out)
      .zeros<b::kPad0>()
      .integer<b::kBlockByte>(block_byte)
      .integer<b::kLevel>(level)
      .integer<b::kFlagsOn>(flags_on)
      .zeros<b::kPad9>()
      .integer<b::kFlagsOff>(flags_off)
      .zeros<b::kPad19>()
      .done();
  return out;
}

// The three blocks lie one after another, each with the entry's BLOCKBYTE.
constexpr m::Field kAllSecurityBlocks{m::kSecurity1.offset,
                                      m::kSecurity3.end() - m::kSecurity1.offset};
static_assert(m::kSecurity2.offset == m::kSecurity1.end() &&
              m::kSecurity3.offset == m::kSecurity2.end());

std::string security_blocks(const area::AreaEntry& entry) {
  std::string out;
  for (const area::SecurityBlock& b : entry.security) {
    out += security_block(entry.BLOCKBYTE, b.level, b.flags_on, b.flags_off);
  }
  return out;
}

std::string group_string(const area::AreaEntry& entry, const config::GroupTables& groups) {
  // group_of answers the entry's own CGROUP or the text in GROUPNO, the net group for 0, the echo
  // group for 1..26 and the empty string for a number it has no table entry for.
  return fmail::group_of(entry, groups).CGROUP;
}

}  // namespace

std::uint32_t record_flags(const area::AreaEntry& entry) {
  std::uint32_t flags = entry.ATTRIBUTES;
  flags = entry.ISDIR ? flags | m::kFlagDirectory : flags & ~m::kFlagDirectory;
  flags = entry.ACTIVE ? flags | m::kFlagActive : flags & ~m::kFlagActive;
  return flags;
}

const std::string& board_name(const area::AreaEntry& entry, const config::Settings& settings) {
  // A board without a name is no use to the callers; FMail's own exports name it by its tag.
  return settings.AREATAGASNAME || base::is_blank(entry.COMMENT) ? entry.TAG : entry.COMMENT;
}

std::string build_record(const area::AreaEntry& entry, const config::Settings& settings,
                         const config::GroupTables& groups) {
  std::string record;
  record.reserve(m::kRecordSize);
  FieldsFrom<0, m::kRecordSize>(record)
      .integer<m::kMagicField>(m::kMagic)
      .integer<m::kFlags>(record_flags(entry))
      .integer<m::kBaseKind>(entry.BASEKIND)
      .text<m::kBasePath>(entry.BASEPATH)
      .text<m::kName>(board_name(entry, settings))
      .text<m::kQwkDesc>(entry.QWKDESC)
      .text<m::kGroup>(group_string(entry, groups))
      .text<m::kSpareText>("")
      .integer<m::kBoard>(entry.BOARD)
      .integer<m::kType>(entry.TYPE)
      .integer<m::kCopiedByte>(entry.COPIEDBYTE)
      .integer<m::kMappedByte>(entry.MAPPEDBYTE)
      .integer<m::kBitClass>(entry.BITCLASS)
      .bytes<kAllSecurityBlocks>(security_blocks(entry))
      .integer<m::kValueA>(entry.VALUEA)
      .integer<m::kValueB>(entry.VALUEB)
      .integer<m::kValueC>(entry.VALUEC)
      .integer<m::kInDir>(entry.INDIR)
      .integer<m::kAkaNo>(entry.AKANO)
      .zeros<m::kPad272>()
      .text<m::kOrigin>(settings.CONVERTORIGIN ? entry.ORIGIN : "")
      .zeros<m::kPad334>()
      .integer<m::kConstant336Field>(m::kConstant336)
      .integer<m::kOpensDir>(entry.OPENSDIR)
      .zeros<m::kPad340>()
      .text<m::kTag>(entry.TAG)
      .done();
  return record;
}

bool WRITECONAR(report::Messages& out, area::AreaEntry& entry, platform::File& file,
                const std::string& path, const config::Settings& settings,
                const config::GroupTables& groups) {
  KV_ROUTINE("WRITECONAR");
  entry.ATTRIBUTES = record_flags(entry);
  const std::string record = build_record(entry, settings, groups);
  out.STDOUT("- Writing " + std::to_string(record.size()) + " bytes to file " + path);
  KV_LINE();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(record.data()),
                                            record.size());
  if (const platform::Status written = file.write(bytes); !written) {
    out.STDOUT("! Error while writing to Concord area-configuration " + path);
    out.say_cause(written.error());
    return false;
  }
  return true;
}

}  // namespace concord
