#include "fmail/fmail_cfg_reader.h"

#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "area/area_list.h"
#include "base/cp437.h"
#include "base/text.h"
#include "fmail/area_rules.h"
#include "report/trace.h"

namespace fmail {

namespace {

// Byte positions in FMAIL.CFG. The netmail data are 32-element arrays, element i (AKA index i)
// at base + width * i.
constexpr std::size_t kVersionMajor = 0x0000;
constexpr std::size_t kVersionMinor = 0x0001;
constexpr std::uint32_t kMajorVersion = 0;
constexpr std::uint32_t kOldestMinorVersion = 92;
constexpr std::uint32_t kNewestMinorVersion = 94;
constexpr std::size_t kCreated = 0x0002;  // 4 bytes, shown in hexadecimal only
constexpr std::size_t kHudsonPath = 0x0200;
constexpr std::size_t kHudsonPathSize = 48;
constexpr std::size_t kGroupNames = 0x0A00;  // 26 texts, group A first
constexpr std::size_t kGroupNameSize = 27;

constexpr std::size_t kAkaCount = 32;
struct Array {
  std::size_t base;
  std::size_t width;
  constexpr std::size_t at(std::size_t aka_index) const { return base + width * aka_index; }
};
constexpr Array kBoardName{0x32C0, 51};
constexpr Array kQwkName{0x3920, 13};
constexpr Array kCopiedByte{0x3B00, 1};
constexpr Array kValueA{0x3B20, 2};
constexpr Array kValueC{0x3B60, 2};
constexpr Array kOptionByte{0x3BC0, 1};
constexpr Array kOptionWord{0x3C00, 2};
constexpr Array kBlockByte{0x3D60, 2};
constexpr Array kValueB{0x3DA0, 2};
constexpr Array kMappedByte{0x3DE0, 1};
// Three security blocks: a 16-bit level array and an array of two 4-byte flag sets each.
constexpr Array kSecurityLevel[3] = {{0x3E00, 2}, {0x3F40, 2}, {0x4080, 2}};
constexpr Array kSecurityFlags[3] = {{0x3E40, 8}, {0x3F80, 8}, {0x40C0, 8}};
constexpr Array kNetmailBoard{0x4500, 2};
constexpr Array kAkaAddress{0x4580, 10};  // zone first; zone 0 = AKA not defined

static_assert(kAkaAddress.at(kAkaCount) <= kFmailCfgSize);
static_assert(kGroupNames + 26 * kGroupNameSize <= kBoardName.base);

std::uint32_t u16(codec::Bytes cfg, std::size_t offset) { return codec::field(cfg, offset, 2); }
std::uint32_t u32(codec::Bytes cfg, std::size_t offset) { return codec::field(cfg, offset, 4); }
std::uint32_t u8(codec::Bytes cfg, std::size_t offset) { return codec::field(cfg, offset, 1); }

// Every bit of the first flag set cleared in the second.
std::uint32_t without(std::uint32_t flags_off, std::uint32_t flags_on) {
  return flags_off & ~flags_on;
}

area::AreaEntry netmail_entry(codec::Bytes cfg, std::size_t i, const std::string& hudson_path) {
  area::AreaEntry e;
  e.TAG = codec::text_field(cfg, kBoardName.at(i), kBoardName.width);
  e.COMMENT = e.TAG;
  e.QWKDESC = codec::text_field(cfg, kQwkName.at(i), kQwkName.width);
  e.GROUPNO = 0;
  for (std::size_t b = 0; b < 3; ++b) {
    area::SecurityBlock& block = e.security[b];
    block.level = u16(cfg, kSecurityLevel[b].at(i));
    block.flags_on = u32(cfg, kSecurityFlags[b].at(i));
    block.flags_off = without(u32(cfg, kSecurityFlags[b].at(i) + 4), block.flags_on);
  }
  e.BLOCKBYTE = u16(cfg, kBlockByte.at(i));
  e.TYPE = 2;
  e.BASEPATH = hudson_path;
  e.BASEKIND = 0;
  e.BOARD = u16(cfg, kNetmailBoard.at(i));
  e.MAPPEDBYTE = mapped_byte(u8(cfg, kMappedByte.at(i)));
  const std::uint32_t option_byte = u8(cfg, kOptionByte.at(i));
  e.ATTRIBUTES = attributes(option_byte, u16(cfg, kOptionWord.at(i)));
  e.COPIEDBYTE = u8(cfg, kCopiedByte.at(i));
  e.ORIGIN.clear();
  e.BITCLASS = bit_class(option_byte);
  e.VALUEA = u16(cfg, kValueA.at(i));
  e.VALUEB = u16(cfg, kValueB.at(i));
  e.VALUEC = u16(cfg, kValueC.at(i));
  e.AKANO = static_cast<std::uint32_t>(i + 1);
  return e;
}

bool blank(const std::optional<std::string>& text) { return !text || base::is_blank(*text); }

}  // namespace

DecodedCfg decode_fmail_cfg(codec::Bytes cfg, config::GroupTables groups) {
  DecodedCfg out;
  out.groups = std::move(groups);
  std::vector<std::string>& notes = out.notes;
  const std::uint32_t major = u8(cfg, kVersionMajor);
  const std::uint32_t minor = u8(cfg, kVersionMinor);
  notes.push_back("- Config version major: " + std::to_string(major));
  notes.push_back("- Config version minor: " + std::to_string(minor));
  notes.push_back("- Config creation timestamp: 0x" + codec::DEC2HEX(u32(cfg, kCreated), 8));
  if (major != kMajorVersion || minor < kOldestMinorVersion || minor > kNewestMinorVersion) {
    out.refusal = " has version " + std::to_string(major) + "." + std::to_string(minor) +
                  ", which FMail 1.20 to 2.x never write";
    return out;
  }
  out.hudson_path = codec::text_field(cfg, kHudsonPath, kHudsonPathSize);
  notes.push_back("- Hudson message base path: " + out.hudson_path);

  notes.push_back("+ Reading netmail boards");
  for (std::size_t i = 0; i < kAkaCount; ++i) {
    // Net, node and point of the address play no part; a zone of 0 leaves the AKA undefined.
    if (u16(cfg, kAkaAddress.at(i)) != 0 && u16(cfg, kNetmailBoard.at(i)) != 0) {
      const area::AreaEntry& e = out.netmail.emplace_back(netmail_entry(cfg, i, out.hudson_path));
      notes.push_back("+ Found area " + e.TAG + " (" + e.COMMENT + ")");
    }
    config::GroupEntry& net = out.groups.net_group(static_cast<int>(i + 1));
    if (blank(net.GROUPNAME)) net = {"Netmail AKA " + std::to_string(i), "NET"};
  }

  notes.push_back("+ Reading group information");
  for (int n = 1; n <= 26; ++n) {
    config::GroupEntry& echo = out.groups.echo_group(n);
    if (blank(echo.GROUPNAME)) {
      echo.GROUPNAME = codec::text_field(
          cfg, kGroupNames + kGroupNameSize * static_cast<std::size_t>(n - 1), kGroupNameSize);
      if (base::is_blank(*echo.GROUPNAME)) echo.GROUPNAME = "<Not defined>";
    }
    const std::string letter(1, static_cast<char>('@' + n));
    if (blank(echo.CGROUP)) echo.CGROUP = letter;
    notes.push_back("+ Found group " + letter + ": <" + *echo.CGROUP + "> " + *echo.GROUPNAME);
  }
  return out;
}

report::Result read_fmail_cfg(report::Messages& out, report::Inputs& inputs,
                              const std::string& fmail_dir, config::GroupTables& groups,
                              area::AreaList& areas, std::string& hudson_path) {
  KV_ROUTINE("READFMCFG");
  const std::string file_name = fmail_dir + "FMAIL.CFG";
  const std::string shown = base::shown_path(file_name);
  KV_LINE();
  report::InputFile input = inputs.open(file_name, "FMail-configuration file");
  if (input.missing()) {
    out.STDOUT("! Cannot find FMail-configuration file " + shown);
    return report::Result::kFailed;
  }
  // The size is judged before the file is said to be opened: a file of another size is another
  // FMail version, not one that failed to open.
  if (input.open() && input.size_bytes != kFmailCfgSize) {
    out.STDOUT("! Invalid size of FMail-configuration file " + shown);
    out.STDOUT("This version of Korvalin is only for FMail 1.22!");
    return report::Result::kFailed;
  }
  out.STDOUT("+ Opening FMail-configuration file " + shown);
  if (!input.open()) {
    out.STDOUT("! Unable to open FMail-configuration file " + shown);
    out.say_cause(input.error);
    return report::Result::kFailed;
  }
  platform::File& file = *input.file;
  out.STDOUT("- FMail configuration opened, file size is " + std::to_string(input.size_bytes));
  out.STDOUT("- Reading " + std::to_string(input.size_bytes) + " bytes from file " + shown);
  std::vector<std::uint8_t> buffer(kFmailCfgSize);
  KV_LINE();
  const auto arrived = file.read(std::span<std::uint8_t>(buffer));
  if (!arrived || *arrived < kFmailCfgSize) {
    out.STDOUT("! Error while reading from " + shown);
    // A file that ended early was not refused by the system: it has no cause to give.
    if (!arrived) out.say_cause(arrived.error());
    out.STDOUT("- Closing configuration file " + shown);
    return report::Result::kFailed;
  }

  DecodedCfg decoded = decode_fmail_cfg(codec::Bytes(buffer), std::move(groups));
  for (const std::string& note : decoded.notes) out.STDOUT(note);
  if (decoded.refusal) {
    out.STDOUT("! FMail-configuration file " + shown + *decoded.refusal);
    out.STDOUT("- Closing FMail-configuration file " + shown);
    return report::Result::kFailed;
  }
  hudson_path = std::move(decoded.hudson_path);
  groups = std::move(decoded.groups);
  for (const area::AreaEntry& netmail : decoded.netmail) areas.push_back(netmail);

  out.STDOUT("- Closing FMail-configuration file " + shown);
  input.file.reset();
  return report::Result::kDone;
}

}  // namespace fmail
