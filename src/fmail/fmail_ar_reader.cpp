#include "fmail/fmail_ar_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "codec/dates.h"
#include "codec/fields.h"
#include "base/text.h"
#include "fmail/area_rules.h"
#include "fmail/record_cursor.h"
#include "report/input_file.h"
#include "report/trace.h"

namespace fmail {

namespace {

// Header of FMAIL.AR. The records begin at kFirstRecord whatever the header size field says.
constexpr std::size_t kIdText = 0;
constexpr std::size_t kIdTextSize = 32;
constexpr std::size_t kRevision = 32;
constexpr std::size_t kDataType = 34;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kCreated = 38;   // Unix time
constexpr std::size_t kModified = 42;  // Unix time
constexpr std::size_t kRecordCount = 46;
constexpr std::size_t kRecordSize = 48;
constexpr std::size_t kFirstRecord = 50;
static_assert(kRecordSize + 2 == kFirstRecord);

// Fields of an area record, by offset from the start of the record.
constexpr std::size_t kTag = 4;
constexpr std::size_t kTagSize = 51;
constexpr std::size_t kComment = 55;
constexpr std::size_t kCommentSize = 51;
constexpr std::size_t kFlagWord = 106;
constexpr std::uint32_t kLocalFlag = 256;
constexpr std::uint32_t kExportToBbsFlag = 4096;  // FMail 1.4x to 2.x only
constexpr std::size_t kBaseKind = 110;
constexpr std::size_t kPath = 111;
constexpr std::size_t kPathSize = 61;
constexpr std::size_t kBoard = 172;
constexpr std::size_t kOrigin = 174;
constexpr std::size_t kOriginSize = 59;
constexpr std::size_t kAkaIndex = 233;
constexpr std::size_t kGroupMask = 235;
constexpr std::size_t kValueC = 241;
constexpr std::size_t kValueA = 243;
constexpr std::size_t kValueB = 245;
// From here on, the fields of the FMail 1.2x record. The later records (FMail 1.4x to 2.x) have
// no export block at 247 to 758 and hold these fields kLaterShift bytes lower.
constexpr std::size_t kSecurity[3] = {759, 769, 779};  // level (2), first set (4), second set (4)
constexpr std::size_t kOptionByte = 799;
constexpr std::size_t kCopiedByte = 809;
constexpr std::size_t kQwkName = 810;
constexpr std::size_t kQwkNameSize = 13;
constexpr std::size_t kBlockByte = 823;
constexpr std::size_t kOptionWord = 825;
constexpr std::size_t kMappedByte = 827;
constexpr std::uint64_t k12xRecordSize = 1024;
// The fields lie within a record of either layout, so every record the reader accepts holds
// all that it reads.
static_assert(kMappedByte < k12xRecordSize);
static_assert(kTag + kTagSize == kComment && kPath + kPathSize == kBoard);
static_assert(kOrigin + kOriginSize == kAkaIndex && kQwkName + kQwkNameSize == kBlockByte);

// The later records: 512 bytes of fields, then n export links of 10 bytes, n from 64 to 256.
constexpr std::size_t kLaterShift = 512;
constexpr std::size_t kLaterFixed = 512;
constexpr std::size_t kExportLink = 10;
constexpr std::uint64_t kMinLinks = 64;
constexpr std::uint64_t kMaxLinks = 256;
static_assert(kValueB + 2 == kSecurity[0] - kLaterShift);
static_assert(kMappedByte - kLaterShift < kLaterFixed);

// The number of export links of a later record of this size; 0 for every other size.
std::uint64_t export_links(std::uint64_t record_size) {
  if (record_size < kLaterFixed) return 0;
  const std::uint64_t links = (record_size - kLaterFixed) / kExportLink;
  const bool exact = kLaterFixed + links * kExportLink == record_size;
  return exact && links >= kMinLinks && links <= kMaxLinks ? links : 0;
}

std::string without_ctrl_z(std::string text) {
  std::erase(text, '\x1A');
  return text;
}

std::string stamp_text(std::uint32_t unix_time) {
  std::uint32_t seconds_of_day = 0;
  const codec::Date date = codec::UNPACKUNIX(unix_time, seconds_of_day);
  return codec::TIME2STR(date, codec::SECS2STR(seconds_of_day));
}

// The entry of one record; `record` begins with the record and holds all its fields, those from
// the security blocks on `shift` bytes below their 1.2x offsets.
area::AreaEntry area_entry(codec::Bytes record, std::size_t shift, const std::string& hudson_path) {
  const auto u8 = [&](std::size_t at) { return codec::field(record, at, 1); };
  const auto u16 = [&](std::size_t at) { return codec::field(record, at, 2); };
  const auto u32 = [&](std::size_t at) { return codec::field(record, at, 4); };
  const auto late8 = [&](std::size_t at) { return u8(at - shift); };
  const auto late16 = [&](std::size_t at) { return u16(at - shift); };
  const auto late32 = [&](std::size_t at) { return u32(at - shift); };
  area::AreaEntry e;
  e.TAG = codec::text_field(record, kTag, kTagSize);
  e.COMMENT = codec::text_field(record, kComment, kCommentSize);
  e.QWKDESC = codec::text_field(record, kQwkName - shift, kQwkNameSize);
  e.GROUPNO = group_from_mask(u32(kGroupMask));
  for (std::size_t b = 0; b < 3; ++b) {
    // Both flag sets as read, unlike the netmail boards.
    e.security[b] = {late16(kSecurity[b]), late32(kSecurity[b] + 2), late32(kSecurity[b] + 6)};
  }
  e.BLOCKBYTE = late16(kBlockByte);
  e.TYPE = (u16(kFlagWord) & kLocalFlag) != 0 ? 0 : 1;
  e.MAPPEDBYTE = mapped_byte(late8(kMappedByte));
  e.ATTRIBUTES = attributes(late8(kOptionByte), late16(kOptionWord));
  e.COPIEDBYTE = late8(kCopiedByte);
  e.ORIGIN = codec::text_field(record, kOrigin, kOriginSize);
  e.BITCLASS = bit_class(late8(kOptionByte));
  e.VALUEA = u16(kValueA);
  e.VALUEB = u16(kValueB);
  e.VALUEC = u16(kValueC);
  e.AKANO = u16(kAkaIndex) + 1;

  e.BASEKIND = u8(kBaseKind);
  e.BOARD = u16(kBoard);
  e.BASEPATH = codec::text_field(record, kPath, kPathSize);
  if (!base::is_blank(e.BASEPATH)) {
    e.BASEKIND = 1;
    e.BOARD = 0;
  } else if (e.BOARD != 0) {
    e.BASEPATH = hudson_path;
  }
  return e;
}

bool has_message_base(const area::AreaEntry& e) { return e.BOARD != 0 || !base::is_blank(e.BASEPATH); }

// What the header says about the records.
struct Header {
  std::string id_text;  // as stored, Ctrl-Z characters included
  std::uint32_t record_count = 0;
  std::uint64_t record_size = 0;
  std::uint64_t export_links = 0;  // 0: the 1.2x layout
};

// Shows the header, a message a field, and the record layout where it is a later one.
Header report_header(run::Run& run, codec::Bytes header) {
  Header h;
  h.id_text = codec::text_field(header, kIdText, kIdTextSize);
  h.record_count = codec::field(header, kRecordCount, 2);
  h.record_size = codec::field(header, kRecordSize, 2);
  h.export_links = export_links(h.record_size);
  run.STDOUT("- Config-ID string: " + without_ctrl_z(h.id_text));
  run.STDOUT("- Config revision: " + std::to_string(codec::field(header, kRevision, 2)));
  run.STDOUT("- Config data-type: " + std::to_string(codec::field(header, kDataType, 2)));
  run.STDOUT("- Config header-size: " + std::to_string(codec::field(header, kHeaderSize, 2)));
  run.STDOUT("- Config created: " + stamp_text(codec::field(header, kCreated, 4)));
  run.STDOUT("- Config last modified: " + stamp_text(codec::field(header, kModified, 4)));
  run.STDOUT("- Config records: " + std::to_string(h.record_count));
  run.STDOUT("- Config record size: " + std::to_string(h.record_size));
  if (h.export_links != 0) {
    run.STDOUT("- Config record layout: FMail 1.4x-2.x, " + std::to_string(h.export_links) +
               " export links");
  }
  return h;
}

// Why the file cannot be an area file that FMail 1.20 to 2.x wrote whole, as the end of the
// message that names the file; nullopt when it can. Converting such a file would drop areas
// from the BBS, or enter one area hundreds of times.
std::optional<std::string> refusal(const Header& h, std::uint64_t size_bytes) {
  // FMail itself refuses a file whose identification does not begin so.
  if (size_bytes < kFirstRecord || !h.id_text.starts_with("FMail")) {
    return " is not an FMail area file";
  }
  if (h.record_size != k12xRecordSize && h.export_links == 0) {
    return " has records of " + std::to_string(h.record_size) +
           " bytes, which FMail 1.20 to 2.x never write";
  }
  const std::uint64_t whole_records = (size_bytes - kFirstRecord) / h.record_size;
  if (whole_records < h.record_count) {
    return " is cut short: its header counts " + std::to_string(h.record_count) +
           " records, the file holds " + std::to_string(whole_records);
  }
  return std::nullopt;
}

// Appends the entry of one record when the area has a message base and, in the later layout,
// FMail exports it to the BBS.
void take_area(run::Run& run, codec::Bytes record, const Header& h,
               const std::string& hudson_path, area::AreaList& areas) {
  const bool later = h.export_links != 0;
  area::AreaEntry entry = area_entry(record, later ? kLaterShift : 0, hudson_path);
  if (!has_message_base(entry)) return;
  // A sysop who took an area off the BBS in FMail does not want it on the BBS; 1.2x has no
  // such bit, and FMail sets it on every area it takes over from a 1.2x file.
  if (later && (codec::field(record, kFlagWord, 2) & kExportToBbsFlag) == 0) {
    run.STDOUT("- Area " + entry.TAG + " is not exported to the BBS in FMail, skipped");
    return;
  }
  if (std::get<int>(entry.GROUPNO) > 26) {
    run.STDOUT("? Invalid group mask for area " + entry.TAG + ", no group assigned");
  }
  areas.push_back(std::move(entry));
  const area::AreaEntry& e = areas.back();
  run.STDOUT("+ Found area " + e.TAG + " (" + e.COMMENT + ")");
}

}  // namespace

int read_fmail_ar(run::Run& run, const std::string& fmail_dir, const std::string& hudson_path,
                  area::AreaList& areas) {
  KV_ROUTINE("READFMAR");
  const std::string file_name = fmail_dir + "FMAIL.AR";
  KV_LINE();
  report::InputFile input = run.inputs().open(file_name, "FMail area-configuration");
  if (input.missing()) {
    run.STDOUT("? Cannot find FMail area-configuration " + file_name);
    return 5;
  }
  run.STDOUT("- Opening FMail area-configuration " + file_name);
  if (!input.open()) {
    run.STDOUT("? Cannot open FMail area-configuration " + file_name);
    run.say_cause(input.error);
    return 5;
  }
  run.STDOUT("+ FMail area-configuration " + file_name + " opened, file size is " +
             std::to_string(input.size_bytes));
  const auto give_up = [&] {
    run.STDOUT("- Closing FMail area configuration " + file_name);
    return 5;
  };

  RecordCursor cursor(run, *input.file, input.size_bytes, kFirstRecord);
  KV_LINE();
  const std::optional<codec::Bytes> start = cursor.start();
  if (!start) return give_up();
  const Header header = report_header(run, *start);
  if (const std::optional<std::string> why = refusal(header, input.size_bytes)) {
    run.STDOUT("! FMail area-configuration " + file_name + *why);
    return give_up();
  }
  for (std::uint32_t k = 1; k <= header.record_count; ++k) {
    KV_LINE();
    const std::optional<codec::Bytes> record = cursor.next(header.record_size);
    if (!record) return give_up();
    take_area(run, *record, header, hudson_path, areas);
  }

  run.STDOUT("- Closing FMail area-configuration file " + file_name);
  return 0;
}

}  // namespace fmail
