#pragma once
// The second stage of the conversion: FMail's area file FMAIL.AR, a 50-byte header and records
// of the size the header gives, read record by record through a bounded buffer. The record size
// picks the record layout (area_layouts.h): FMail 1.2x records of 1,024 bytes, or those of
// FMail 1.4x to 2.x of 512 + 10 x n bytes, n export links from 64 to 256.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "codec/fields.h"
#include "fmail/area_layouts.h"
#include "report/input_file.h"
#include "report/messages.h"

namespace fmail {

// The header size FMail writes, and so where the first record begins: a file whose header says
// otherwise is refused.
inline constexpr std::size_t kFirstRecord = 50;

// What the header says about the records.
struct ArHeader {
  std::string id_text;  // as stored, Ctrl-Z characters included
  std::uint32_t header_size = 0;
  std::uint32_t record_count = 0;
  std::uint64_t record_size = 0;
  std::optional<LayoutMatch> layout;  // none: no FMail writes records of this size
  std::vector<std::string> notes;     // the lines that show it: a line a field, then the layout
  // Why the file cannot be an area file that FMail 1.20 to 2.x wrote whole, as the end of the
  // message that names the file; none when it can.
  std::optional<std::string> refusal;
};

// The header from the file's first bytes `start` (the header, or less of a file cut short),
// for a file of `size_bytes` bytes.
ArHeader decode_ar_header(codec::Bytes start, std::uint64_t size_bytes);

// One record: its entry when the area has a message base and goes to the BBS, and the lines
// that say what became of it.
struct ArRecord {
  std::optional<area::AreaEntry> entry;
  std::vector<std::string> notes;
};

// The record `record` (all of it) in `layout`; Hudson areas get `hudson_path`.
ArRecord decode_ar_record(codec::Bytes record, const AreaLayout& layout,
                          const std::string& hudson_path);

// The same decoded into room that the next record reuses, so that a large file costs no
// allocation per record: what became of the record, and its entry.
struct DecodedRecord {
  enum class Fate {
    kNoMessageBase,  // said nothing
    kInactive,
    kNotExported,
    kFound,  // `entry` is an area
  };
  Fate fate = Fate::kNoMessageBase;
  bool invalid_group = false;  // found, with a group mask past Z
  area::AreaEntry entry;
};
void decode_ar_record(codec::Bytes record, const AreaLayout& layout, const std::string& hudson_path,
                      DecodedRecord& into);
// Each line that says what became of `record`, in order, made in `line` and handed to `say`.
template <class Say>
void each_note(const DecodedRecord& record, std::string& line, Say&& say);

// A whole FMAIL.AR in memory: the header and each record, their notes in order. A refused file
// gives the header's notes, the refusal and no areas.
struct DecodedAr {
  area::AreaList areas;
  std::vector<std::string> notes;
  std::optional<std::string> refusal;
};
DecodedAr decode_fmail_ar(codec::Bytes file, const std::string& hudson_path);

// Reads `fmail_dir` + "FMAIL.AR" (the FMAIL setting, a directory with its separator) and
// appends one entry per area that has a message base (own path or Hudson board; Hudson areas get
// `hudson_path`), leaving out the areas that a later FMail keeps off the BBS (inactive, or not
// exported to it). A file that FMail
// 1.20 to 2.x cannot have written whole (not an area file, a header size or a record size of no
// such version, fewer records than its header counts) is refused once its header has been shown.
// kFailed once the failure (missing file, cannot open, read error, refused file) has been reported,
// with the system's cause where the system refused the file. The file is closed on return. It never
// ends the run itself (only a message may: a break key, a log file that fails).
report::Result read_fmail_ar(report::Messages& out, report::Inputs& inputs,
                             const std::string& fmail_dir, const std::string& hudson_path,
                             area::AreaList& areas);

template <class Say>
void each_note(const DecodedRecord& record, std::string& line, Say&& say) {
  const std::string& tag = record.entry.TAG;
  const auto area_line = [&](std::string_view before, std::string_view after) {
    line.assign(before);
    line += tag;
    line += after;
    say(std::string_view(line));
  };
  switch (record.fate) {
    case DecodedRecord::Fate::kNoMessageBase:
      return;
    case DecodedRecord::Fate::kInactive:
      return area_line("- Area ", " is not active in FMail, skipped");
    case DecodedRecord::Fate::kNotExported:
      return area_line("- Area ", " is not exported to the BBS in FMail, skipped");
    case DecodedRecord::Fate::kFound:
      if (record.invalid_group) area_line("? Invalid group mask for area ", ", no group assigned");
      line.assign("+ Found area ");
      line += tag;
      line += " (";
      line += record.entry.COMMENT;
      line += ')';
      say(std::string_view(line));
      return;
  }
}

}  // namespace fmail
