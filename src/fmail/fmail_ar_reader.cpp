#include "fmail/fmail_ar_reader.h"

#include <algorithm>
#include <utility>

#include "area/area_list.h"
#include "base/cp437.h"
#include "base/text.h"
#include "codec/dates.h"
#include "fmail/area_rules.h"
#include "fmail/record_cursor.h"
#include "report/trace.h"

namespace fmail {

namespace {

// Header of FMAIL.AR.
constexpr std::size_t kIdText = 0;
constexpr std::size_t kIdTextSize = 32;
constexpr std::size_t kRevision = 32;
constexpr std::size_t kDataType = 34;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kCreated = 38;   // Unix time
constexpr std::size_t kModified = 42;  // Unix time
constexpr std::size_t kRecordCount = 46;
constexpr std::size_t kRecordSize = 48;
static_assert(kRecordSize + 2 == kFirstRecord);

constexpr std::uint32_t kLocalFlag = 256;  // in the flag word, in every layout

std::string without_ctrl_z(std::string text) {
  std::erase(text, '\x1A');
  return text;
}

std::string stamp_text(std::uint32_t unix_time) {
  std::uint32_t seconds_of_day = 0;
  const codec::Date date = codec::UNPACKUNIX(unix_time, seconds_of_day);
  return codec::TIME2STR(date, codec::SECS2STR(seconds_of_day));
}

// The entry of one record into `e`, every field set; `record` begins with the record and holds all
// its fields.
void area_entry(codec::Bytes record, const AreaLayout& at, const std::string& hudson_path,
                area::AreaEntry& e) {
  const auto u8 = [&](std::size_t offset) { return codec::field(record, offset, 1); };
  const auto u16 = [&](std::size_t offset) { return codec::field(record, offset, 2); };
  const auto u32 = [&](std::size_t offset) { return codec::field(record, offset, 4); };
  // What an FMail area never sets keeps its default.
  e.CGROUP.reset();
  e.INDIR = e.OPENSDIR = 0;
  e.ISDIR = false;
  e.ACTIVE = true;
  e.TAG.assign(codec::text_view(record, at.tag, kTagSize));
  e.COMMENT.assign(codec::text_view(record, at.comment, kCommentSize));
  e.QWKDESC.assign(codec::text_view(record, at.qwk_name, kQwkNameSize));
  e.GROUPNO = group_from_mask(u32(at.group_mask));
  for (std::size_t b = 0; b < 3; ++b) {
    // Both flag sets as read, unlike the netmail boards.
    const std::size_t block = at.security[b];
    e.security[b] = {u16(block), u32(block + 2), u32(block + 6)};
  }
  e.BLOCKBYTE = u16(at.block_byte);
  e.TYPE = (u16(at.flag_word) & kLocalFlag) != 0 ? 0 : 1;
  e.MAPPEDBYTE = mapped_byte(u8(at.mapped_byte));
  e.ATTRIBUTES = attributes(u8(at.option_byte), u16(at.option_word));
  e.COPIEDBYTE = u8(at.copied_byte);
  e.ORIGIN.assign(codec::text_view(record, at.origin, kOriginSize));
  e.BITCLASS = bit_class(u8(at.option_byte));
  e.VALUEA = u16(at.value_a);
  e.VALUEB = u16(at.value_b);
  e.VALUEC = u16(at.value_c);
  e.AKANO = u16(at.aka_index) + 1;

  e.BASEKIND = u8(at.base_kind);
  e.BOARD = u16(at.board);
  e.BASEPATH.assign(codec::text_view(record, at.path, kPathSize));
  if (!base::is_blank(e.BASEPATH)) {
    e.BASEKIND = 1;
    e.BOARD = 0;
  } else if (e.BOARD != 0) {
    e.BASEPATH = hudson_path;
  }
}

bool has_message_base(const area::AreaEntry& e) {
  return e.BOARD != 0 || !base::is_blank(e.BASEPATH);
}

// Why the file cannot be an area file that FMail 1.20 to 2.x wrote whole; nullopt when it can.
// Converting such a file would drop areas from the BBS, or enter one area hundreds of times.
std::optional<std::string> refusal(const ArHeader& h, std::uint64_t size_bytes) {
  // FMail itself refuses a file whose identification does not begin so.
  if (size_bytes < kFirstRecord || !h.id_text.starts_with("FMail")) {
    return " is not an FMail area file";
  }
  // FMail reads its records where the header size puts them, and always writes 50.
  if (h.header_size != kFirstRecord) {
    return " has a header of " + std::to_string(h.header_size) +
           " bytes, which FMail 1.20 to 2.x never write";
  }
  if (!h.layout) {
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

void say_all(report::Messages& out, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) out.STDOUT(note);
}

}  // namespace

ArHeader decode_ar_header(codec::Bytes start, std::uint64_t size_bytes) {
  ArHeader h;
  h.id_text = codec::text_field(start, kIdText, kIdTextSize);
  h.header_size = codec::field(start, kHeaderSize, 2);
  h.record_count = codec::field(start, kRecordCount, 2);
  h.record_size = codec::field(start, kRecordSize, 2);
  h.layout = layout_for(h.record_size);
  h.notes = {
      "- Config-ID string: " + without_ctrl_z(h.id_text),
      "- Config revision: " + std::to_string(codec::field(start, kRevision, 2)),
      "- Config data-type: " + std::to_string(codec::field(start, kDataType, 2)),
      "- Config header-size: " + std::to_string(h.header_size),
      "- Config created: " + stamp_text(codec::field(start, kCreated, 4)),
      "- Config last modified: " + stamp_text(codec::field(start, kModified, 4)),
      "- Config records: " + std::to_string(h.record_count),
      "- Config record size: " + std::to_string(h.record_size),
  };
  // Only a layout whose size varies says which it is, with the links it found.
  if (h.layout && h.layout->row->link_size != 0) {
    h.notes.push_back("- Config record layout: " + std::string(h.layout->row->name) + ", " +
                      std::to_string(h.layout->export_links) + " export links");
  }
  h.refusal = refusal(h, size_bytes);
  return h;
}

void decode_ar_record(codec::Bytes record, const AreaLayout& layout, const std::string& hudson_path,
                      DecodedRecord& into) {
  using Fate = DecodedRecord::Fate;
  area_entry(record, layout, hudson_path, into.entry);
  into.invalid_group = false;
  into.fate = Fate::kNoMessageBase;
  if (!has_message_base(into.entry)) return;
  // FMail leaves both out of every BBS export: an area it does not run, and one the sysop took
  // off the BBS. 1.2x has neither bit (every area is active and exported), and FMail sets both
  // on every area it takes over from a 1.2x file.
  const std::uint32_t flags = codec::field(record, layout.flag_word, 2);
  if (layout.active_flag != 0 && (flags & layout.active_flag) == 0) {
    into.fate = Fate::kInactive;
  } else if (layout.export_to_bbs_flag != 0 && (flags & layout.export_to_bbs_flag) == 0) {
    into.fate = Fate::kNotExported;
  } else {
    into.fate = Fate::kFound;
    into.invalid_group = std::get<int>(into.entry.GROUPNO) > 26;
  }
}

ArRecord decode_ar_record(codec::Bytes record, const AreaLayout& layout,
                          const std::string& hudson_path) {
  DecodedRecord decoded;
  decode_ar_record(record, layout, hudson_path, decoded);
  ArRecord out;
  std::string line;
  each_note(decoded, line, [&](std::string_view note) { out.notes.emplace_back(note); });
  if (decoded.fate == DecodedRecord::Fate::kFound) out.entry = std::move(decoded.entry);
  return out;
}

DecodedAr decode_fmail_ar(codec::Bytes file, const std::string& hudson_path) {
  DecodedAr out;
  ArHeader header = decode_ar_header(file, file.size());
  out.notes = std::move(header.notes);
  out.refusal = std::move(header.refusal);
  if (out.refusal) return out;
  for (std::uint64_t k = 0; k < header.record_count; ++k) {
    const std::uint64_t from = kFirstRecord + k * header.record_size;
    ArRecord record = decode_ar_record(codec::slice(file, static_cast<std::size_t>(from),
                                                    static_cast<std::size_t>(header.record_size)),
                                       *header.layout->row, hudson_path);
    if (record.entry) out.areas.push_back(std::move(*record.entry));
    out.notes.insert(out.notes.end(), record.notes.begin(), record.notes.end());
  }
  return out;
}

report::Result read_fmail_ar(report::Messages& out, report::Inputs& inputs,
                             const std::string& fmail_dir, const std::string& hudson_path,
                             area::AreaList& areas) {
  KV_ROUTINE("READFMAR");
  const std::string file_name = fmail_dir + "FMAIL.AR";
  const std::string shown = base::shown_path(file_name);
  KV_LINE();
  report::InputFile input = inputs.open(file_name, "FMail area-configuration");
  if (input.missing()) {
    out.STDOUT("? Cannot find FMail area-configuration " + shown);
    return report::Result::kFailed;
  }
  out.STDOUT("- Opening FMail area-configuration " + shown);
  if (!input.open()) {
    out.STDOUT("? Cannot open FMail area-configuration " + shown);
    out.say_cause(input.error);
    return report::Result::kFailed;
  }
  out.STDOUT("+ FMail area-configuration " + shown + " opened, file size is " +
             std::to_string(input.size_bytes));
  const auto give_up = [&] {
    out.STDOUT("- Closing FMail area configuration " + shown);
    return report::Result::kFailed;
  };

  RecordCursor cursor(out, *input.file, input.size_bytes, kFirstRecord);
  KV_LINE();
  const std::optional<codec::Bytes> start = cursor.start();
  if (!start) return give_up();
  const ArHeader header = decode_ar_header(*start, input.size_bytes);
  say_all(out, header.notes);
  if (header.refusal) {
    out.STDOUT("! FMail area-configuration " + shown + *header.refusal);
    return give_up();
  }
  // The list is made once at its size: grown by doubling, it would briefly hold half as much
  // again beside itself. A header that promises more records than the file holds gets no more.
  areas.reserve(
      areas.size() +
      std::min<std::uint64_t>(header.record_count,
                              input.size_bytes / std::max<std::uint64_t>(header.record_size, 1)));
  DecodedRecord decoded;
  std::string line;
  for (std::uint32_t k = 1; k <= header.record_count; ++k) {
    KV_LINE();
    const std::optional<codec::Bytes> record = cursor.next(header.record_size);
    if (!record) return give_up();
    decode_ar_record(*record, *header.layout->row, hudson_path, decoded);
    if (decoded.fate == DecodedRecord::Fate::kFound) areas.push_back(decoded.entry);
    each_note(decoded, line, [&](std::string_view note) { out.STDOUT(note); });
  }

  out.STDOUT("- Closing FMail area-configuration file " + shown);
  return report::Result::kDone;
}

}  // namespace fmail
