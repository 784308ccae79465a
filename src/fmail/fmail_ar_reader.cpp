#include "fmail/fmail_ar_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "codec/dates.h"
#include "codec/fields.h"
#include "codec/text.h"
#include "config/block_reader.h"
#include "fmail/area_rules.h"
#include "report/trace.h"
#include "report/unchanged_inputs.h"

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
// The bytes the reader looks at from the start of a 1.2x record, whatever the record size.
constexpr std::size_t kFieldsEnd = kMappedByte + 1;
static_assert(kTag + kTagSize == kComment && kPath + kPathSize == kBoard);
static_assert(kOrigin + kOriginSize == kAkaIndex && kQwkName + kQwkNameSize == kBlockByte);

// The later records: 512 bytes of fields, then n export links of 10 bytes, n from 64 to 256.
constexpr std::size_t kLaterShift = 512;
constexpr std::size_t kLaterFixed = 512;
constexpr std::size_t kExportLink = 10;
constexpr std::uint64_t kMinLinks = 64;
constexpr std::uint64_t kMaxLinks = 256;
static_assert(kValueB + 2 == kSecurity[0] - kLaterShift);

// The number of export links of a later record of this size; 0 for every other size, whose
// records have the 1.2x layout (FMail itself takes every size below 1,152 as 1.2x).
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
AreaEntry area_entry(codec::Bytes record, std::size_t shift, const std::string& hudson_path) {
  const auto u8 = [&](std::size_t at) { return codec::field(record, at, 1); };
  const auto u16 = [&](std::size_t at) { return codec::field(record, at, 2); };
  const auto u32 = [&](std::size_t at) { return codec::field(record, at, 4); };
  const auto late8 = [&](std::size_t at) { return u8(at - shift); };
  const auto late16 = [&](std::size_t at) { return u16(at - shift); };
  const auto late32 = [&](std::size_t at) { return u32(at - shift); };
  AreaEntry e;
  e.TAG = codec::text_field(record, kTag, kTagSize);
  e.COMMENT = codec::text_field(record, kComment, kCommentSize);
  e.QWKDESC = codec::text_field(record, kQwkName - shift, kQwkNameSize);
  e.GROUPNO = group_from_mask(u32(kGroupMask));
  std::uint32_t* const levels[3] = {&e.SECURITY1, &e.SECURITY2, &e.SECURITY3};
  std::uint32_t* const ons[3] = {&e.FLAGSON1, &e.FLAGSON2, &e.FLAGSON3};
  std::uint32_t* const offs[3] = {&e.FLAGSOFF1, &e.FLAGSOFF2, &e.FLAGSOFF3};
  for (std::size_t b = 0; b < 3; ++b) {
    *levels[b] = late16(kSecurity[b]);
    *ons[b] = late32(kSecurity[b] + 2);
    *offs[b] = late32(kSecurity[b] + 6);  // copied as read, unlike the netmail boards
  }
  e.BLOCKBYTE = late16(kBlockByte);
  e.TYPE = codec::AND(u16(kFlagWord), kLocalFlag) == kLocalFlag ? 0 : 1;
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
  if (!codec::is_blank(e.BASEPATH)) {
    e.BASEKIND = 1;
    e.BOARD = 0;
  } else if (e.BOARD != 0) {
    e.BASEPATH = hudson_path;
  }
  return e;
}

bool has_message_base(const AreaEntry& e) { return e.BOARD != 0 || !codec::is_blank(e.BASEPATH); }

}  // namespace

int read_fmail_ar(report::Run& run, const config::Settings& settings,
                  const std::string& hudson_path, AreaList& areas) {
  KV_ROUTINE("READFMAR");
  const std::string file_name = settings.FMAIL + "FMAIL.AR";
  KV_LINE();
  const platform::Existence present = run.fs().exists(file_name);
  if (present.no()) {
    run.STDOUT("? Cannot find FMail area-configuration " + file_name);
    return 5;
  }
  KV_LINE();
  // A size that cannot be looked up is no size at all: taking it for 0 would read no areas.
  const platform::Result<std::uint64_t> size_found =
      present.yes() ? run.fs().file_size(file_name)
                    : platform::Result<std::uint64_t>(present.error);
  run.STDOUT("- Opening FMail area-configuration " + file_name);
  KV_LINE();
  auto opened = size_found ? run.fs().open_read(file_name)
                           : platform::Result<std::unique_ptr<platform::File>>(size_found.error());
  if (!opened) {
    run.STDOUT("? Cannot open FMail area-configuration " + file_name);
    return 5;
  }
  report::note_input(run, "FMail area-configuration", file_name);
  const std::uint64_t size = *size_found;
  std::unique_ptr<platform::File> file = std::move(*opened);
  run.STDOUT("+ FMail area-configuration " + file_name + " opened, file size is " +
             std::to_string(size));

  const auto give_up = [&] {
    run.STDOUT("- Closing FMail area configuration " + file_name);
    file.reset();
    return 5;
  };

  std::uint64_t remaining = size;
  std::string buffer;
  KV_LINE();
  if (size != 0 && !config::FILLBUF(run, *file, buffer, remaining)) return give_up();
  const auto bytes = [&buffer] {
    return codec::Bytes(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size());
  };

  const codec::Bytes header = bytes();
  run.STDOUT("- Config-ID string: " +
             without_ctrl_z(codec::text_field(header, kIdText, kIdTextSize)));
  run.STDOUT("- Config revision: " + std::to_string(codec::field(header, kRevision, 2)));
  run.STDOUT("- Config data-type: " + std::to_string(codec::field(header, kDataType, 2)));
  run.STDOUT("- Config header-size: " + std::to_string(codec::field(header, kHeaderSize, 2)));
  run.STDOUT("- Config created: " + stamp_text(codec::field(header, kCreated, 4)));
  run.STDOUT("- Config last modified: " + stamp_text(codec::field(header, kModified, 4)));
  const std::uint32_t record_count = codec::field(header, kRecordCount, 2);
  const std::uint64_t record_size = codec::field(header, kRecordSize, 2);
  run.STDOUT("- Config records: " + std::to_string(record_count));
  run.STDOUT("- Config record size: " + std::to_string(record_size));
  const std::uint64_t links = export_links(record_size);
  if (links != 0) {
    run.STDOUT("- Config record layout: FMail 1.4x-2.x, " + std::to_string(links) +
               " export links");
  }
  const std::size_t shift = links != 0 ? kLaterShift : 0;
  const std::size_t fields_end = kFieldsEnd - shift;

  // A record is cut out of the buffer at `pos`. It is refilled when the bytes the record needs
  // reach its end (its fields reach past a record shorter than they are). A record that starts
  // beyond the buffer (records larger than the buffer) is reached by skipping the bytes in
  // between in the file, so every record is read from its true offset.
  const std::uint64_t needed = std::max<std::uint64_t>(record_size, fields_end);
  std::uint64_t pos = kFirstRecord;
  for (std::uint32_t k = 1; k <= record_count; ++k) {
    if (pos + needed >= buffer.size() && remaining > 0) {
      if (pos > buffer.size()) {
        const std::uint64_t gap = std::min<std::uint64_t>(pos - buffer.size(), remaining);
        remaining -= gap;
        KV_LINE();
        if (!file->seek(size - remaining).ok()) {
          run.STDOUT("? Error while reading");
          return give_up();
        }
        buffer.clear();
      } else {
        buffer.erase(0, static_cast<std::size_t>(pos));
      }
      pos = 0;
      KV_LINE();
      if (remaining > 0 && !config::FILLBUF(run, *file, buffer, remaining)) return give_up();
    }

    // After the refill the buffer ends before a record's fields only where the file does. A
    // record cut short there would arrive with zero security levels: it is left out. Records
    // that begin past the end (a record count larger than the file holds) give nothing.
    const codec::Bytes all = bytes();
    if (pos + fields_end <= all.size()) {
      AreaEntry entry = area_entry(all.subspan(static_cast<std::size_t>(pos)), shift, hudson_path);
      if (has_message_base(entry)) {
        if (std::get<int>(entry.GROUPNO) > 26) {
          run.STDOUT("? Invalid group mask for area " + entry.TAG + ", no group assigned");
        }
        areas.push_back(std::move(entry));
        const AreaEntry& e = areas.back();
        run.STDOUT("+ Found area " + e.TAG + " (" + e.COMMENT + ")");
      }
    } else if (pos < all.size()) {
      run.STDOUT("? Incomplete area record " + std::to_string(k) + ", skipped");
    }
    pos += record_size;
  }

  run.STDOUT("- Closing FMail area-configuration file " + file_name);
  file.reset();
  return 0;
}

}  // namespace fmail
