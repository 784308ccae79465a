#include "concord/record_writer.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "base/little_endian.h"
#include "base/text.h"
#include "codec/fields.h"
#include "concord/mareas_layout.h"
#include "fmail/area_rules.h"
#include "report/trace.h"

namespace concord {

namespace {

namespace m = concord::mareas;

// Writes fields in layout order into a record of `Size` bytes, in place. The offset reached is
// part of each step's type, so a field written out of order, a field added or resized in one
// place only, or a record left short fails to compile instead of shifting the rest of the record.
template <std::size_t At, std::size_t Size>
class FieldsFrom {
 public:
  using Record = std::span<std::uint8_t, Size>;
  explicit FieldsFrom(Record bytes) : bytes_(bytes) {}

  template <m::Field F>
  FieldsFrom<F.end(), Size> integer(std::uint32_t value) {
    static_assert(F.offset == At, "field out of layout order");
    static_assert(F.size == 1 || F.size == 2 || F.size == 4, "integers are 1, 2 or 4 bytes");
    base::le::put(field<F>(), value);
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  template <m::Field F>
  FieldsFrom<F.end(), Size> text(std::string_view value) {
    static_assert(F.offset == At, "field out of layout order");
    static_assert(F.size >= 1 && F.size <= 256, "a length byte counts at most 255 characters");
    codec::put_bstring(field<F>(), value);
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  template <m::Field F>
  FieldsFrom<F.end(), Size> zeros() {
    static_assert(F.offset == At, "field out of layout order");
    std::ranges::fill(field<F>(), std::uint8_t{0});
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  // A field that a builder of the field's size writes in place (the security blocks: their size
  // is asserted with the layout).
  template <m::Field F, class Builder>
  FieldsFrom<F.end(), Size> bytes(Builder&& build) {
    static_assert(F.offset == At, "field out of layout order");
    build(bytes_.template subspan<F.offset, F.size>());
    return FieldsFrom<F.end(), Size>(bytes_);
  }
  void done() { static_assert(At == Size, "record left short"); }

 private:
  template <m::Field F>
  std::span<std::uint8_t, F.size> field() {
    return bytes_.template subspan<F.offset, F.size>();
  }

  Record bytes_;
};

void security_block(std::span<std::uint8_t, m::block::kSize> out, std::uint32_t block_byte,
                    const area::SecurityBlock& block) {
  namespace b = m::block;
  FieldsFrom<0, b::kSize>(out)
      .zeros<b::kPad0>()
      .integer<b::kBlockByte>(block_byte)
      .integer<b::kLevel>(block.level)
      .integer<b::kFlagsOn>(block.flags_on)
      .zeros<b::kPad9>()
      .integer<b::kFlagsOff>(block.flags_off)
      .zeros<b::kPad19>()
      .done();
}

// The three blocks lie one after another, each with the entry's BLOCKBYTE.
constexpr m::Field kAllSecurityBlocks{m::kSecurity1.offset,
                                      m::kSecurity3.end() - m::kSecurity1.offset};
static_assert(m::kSecurity2.offset == m::kSecurity1.end() &&
              m::kSecurity3.offset == m::kSecurity2.end());
static_assert(kAllSecurityBlocks.size == 3 * m::block::kSize);

auto security_blocks(const area::AreaEntry& entry) {
  return [&entry](std::span<std::uint8_t, kAllSecurityBlocks.size> out) {
    for (std::size_t i = 0; i < entry.security.size(); ++i)
      security_block(out.subspan(i * m::block::kSize).first<m::block::kSize>(), entry.BLOCKBYTE,
                     entry.security[i]);
  };
}

// A board without a name is no use to the callers; FMail's own exports name it by its tag.
std::string_view board_name(const area::AreaEntry& entry, const config::Settings& settings) {
  return settings.AREATAGASNAME || base::is_blank(entry.COMMENT) ? entry.TAG : entry.COMMENT;
}

void fill_record(std::span<std::uint8_t, m::kRecordSize> record, const area::AreaEntry& entry,
                 const config::Settings& settings, const config::GroupTables& groups) {
  FieldsFrom<0, m::kRecordSize>(record)
      .integer<m::kMagicField>(m::kMagic)
      .integer<m::kFlags>(record_flags(entry))
      .integer<m::kBaseKind>(entry.BASEKIND)
      .text<m::kBasePath>(entry.BASEPATH)
      .text<m::kName>(board_name(entry, settings))
      .text<m::kQwkDesc>(entry.QWKDESC)
      // The entry's own CGROUP or the text in GROUPNO, the net group for 0, the echo group for
      // 1..26 and the empty string for a number there is no table entry for.
      .text<m::kGroup>(fmail::group_string(entry, groups))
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
      .text<m::kOrigin>(settings.CONVERTORIGIN ? std::string_view(entry.ORIGIN) : "")
      .zeros<m::kPad334>()
      .integer<m::kConstant336Field>(m::kConstant336)
      .integer<m::kOpensDir>(entry.OPENSDIR)
      .zeros<m::kPad340>()
      .text<m::kTag>(entry.TAG)
      .done();
}

// "- Writing 405 bytes to file <path>": a pass writes every record to one path, so the text is
// built once for it.
const std::string& writing_message(const std::string& path) {
  static std::string for_path;
  static std::string message;
  if (message.empty() || path != for_path) {
    for_path = path;
    message = "- Writing " + std::to_string(m::kRecordSize) + " bytes to file " + path;
  }
  return message;
}

}  // namespace

std::uint32_t record_flags(const area::AreaEntry& entry) {
  std::uint32_t flags = entry.ATTRIBUTES;
  flags = entry.ISDIR ? flags | m::kFlagDirectory : flags & ~m::kFlagDirectory;
  flags = entry.ACTIVE ? flags | m::kFlagActive : flags & ~m::kFlagActive;
  return flags;
}

std::string build_record(const area::AreaEntry& entry, const config::Settings& settings,
                         const config::GroupTables& groups) {
  std::string record(m::kRecordSize, '\0');
  fill_record(std::span<std::uint8_t, m::kRecordSize>(
                  reinterpret_cast<std::uint8_t*>(record.data()), m::kRecordSize),
              entry, settings, groups);
  return record;
}

bool WRITECONAR(report::Messages& out, area::AreaEntry& entry, platform::File& file,
                const std::string& path, const config::Settings& settings,
                const config::GroupTables& groups) {
  KV_ROUTINE("WRITECONAR");
  entry.ATTRIBUTES = record_flags(entry);
  std::array<std::uint8_t, m::kRecordSize> record;
  fill_record(record, entry, settings, groups);
  out.STDOUT(writing_message(path));
  KV_LINE();
  if (const platform::Status written = file.write(record); !written) {
    out.STDOUT("! Error while writing to Concord area-configuration " + path);
    out.say_cause(written.error());
    return false;
  }
  return true;
}

}  // namespace concord
