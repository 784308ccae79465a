// The decoders alone: bytes in, entries and the lines to show out, with no file and no run. The
// stages around them add only their own lines (opening, reading, closing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmail/fmail_ar_reader.h"
#include "fmail/fmail_cfg_reader.h"
#include "run/run.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using support::FmailArea;
using support::FmailAreaFile;

// Built from the address of the string's data, so the string has to outlive the use of the result.
// The calls with a temporary below decode within the same expression.
codec::Bytes bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Reduces the entries to their names in list order, so one comparison shows which areas were taken
// and in what sequence.
std::vector<std::string> tags(const area::AreaList& areas) {
  std::vector<std::string> out;
  for (const area::AreaEntry& e : areas) out.push_back(e.TAG);
  return out;
}

// The stage's lines without those about the file itself, which the decoder has no part in.
std::vector<std::string> stage_notes(const std::string& ar_bytes, area::AreaList& areas) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.fs.put("FM/FMAIL.AR", ar_bytes);
  {
    // The run has a block of its own and has ended before its lines are collected. Its result is
    // dropped, because a refused file, for which the stage fails, goes through here as well.
    run::Run run(fake.sys);
    (void)fmail::read_fmail_ar(run, run.inputs(), "FM\\", "C:\\HUDSON\\", areas);
  }
  std::vector<std::string> out;
  for (const std::string& line : fake.terminal.lines) {
    // These beginnings mark the lines that the stage adds itself. The refusal line is among them,
    // as the decoder hands the refusal back apart from its notes. A new line of this kind in the
    // stage has to be added here, or the comparison with the decoder fails.
    if (line.starts_with("- Opening") || line.starts_with("+ FMail area-configuration") ||
        line.starts_with("- Reading") || line.starts_with("- Closing") ||
        line.starts_with("! FMail area-configuration"))
      continue;
    out.push_back(line);
  }
  return out;
}

// The comment is built from a.tag and not from tag, which has been moved from by then. Board 0
// stands for an area outside the Hudson base, which then needs a path to give an entry.
FmailArea area(std::string tag, std::uint16_t board) {
  FmailArea a;
  a.tag = std::move(tag);
  a.comment = "About " + a.tag;
  a.board = board;
  return a;
}

TEST(FmailArDecoder, GivesTheStagesEntriesAndLinesFromBytesAlone) {
  FmailAreaFile later;
  later.export_links = 100;
  // Each area tests one decision: a Hudson board, neither board nor path, kept off the BBS, a
  // group bit beyond the letters, and a path of its own.
  later.areas = {area("KEPT", 1), area("NO.BASE", 0), area("OFF.BBS", 2), area("PAST.Z", 3),
                 area("OWN.PATH", 0)};
  later.areas[2].export_to_bbs = false;
  // Bit 31 lies past group Z, which is bit 25. The area is still taken, as the list of tags at the
  // end shows.
  later.areas[3].group_mask = 0x80000000;
  later.areas[4].path = "D:\\JAM\\OWN";
  // Copied after the changes above, so both layouts hold the same areas. Without export links the
  // builder writes the earlier layout with its records of 1024 bytes.
  FmailAreaFile old = later;
  old.export_links = 0;
  FmailAreaFile refused = later;
  // 1100 bytes fit neither layout: the earlier one has 1024, and the later one needs 512 plus a
  // multiple of 10, while 1100 - 512 = 588.
  refused.record_size = 1100;

  for (const FmailAreaFile* file : {&later, &old, &refused}) {
    SCOPED_TRACE(file->written_record_size());
    const std::string bytes = file->bytes();
    // A new list on each pass, so that the tags compared come from this file alone.
    area::AreaList stage_areas;
    const std::vector<std::string> want = stage_notes(bytes, stage_areas);

    const fmail::DecodedAr decoded = fmail::decode_fmail_ar(bytes_of(bytes), "C:\\HUDSON\\");
    EXPECT_EQ(decoded.notes, want);
    EXPECT_EQ(tags(decoded.areas), tags(stage_areas));
    // The loop goes over pointers so that the refused file can be told by its address; the other
    // two must decode without a refusal.
    EXPECT_EQ(decoded.refusal.has_value(), file == &refused);
  }
  const fmail::DecodedAr decoded = fmail::decode_fmail_ar(bytes_of(later.bytes()), "C:\\HUDSON\\");
  EXPECT_EQ(tags(decoded.areas), (std::vector<std::string>{"KEPT", "PAST.Z", "OWN.PATH"}));
  ASSERT_EQ(decoded.areas.size(), 3u);
  // The area with a board takes the Hudson path passed in, while the one with its own path keeps
  // that.
  EXPECT_EQ(decoded.areas[0].BASEPATH, "C:\\HUDSON\\");
  EXPECT_EQ(decoded.areas[2].BASEPATH, "D:\\JAM\\OWN");
}

TEST(FmailArDecoder, HeaderSaysTheLayoutAndWhyAFileIsRefused) {
  FmailAreaFile ar;
  ar.export_links = 64;
  ar.areas = {area("ONE", 1), area("TWO", 2)};
  const std::string whole = ar.bytes();

  // The header is decoded from the bytes given, but the size of the whole file is a separate
  // argument. That way the record count can be checked before any record has been read.
  const fmail::ArHeader header = fmail::decode_ar_header(bytes_of(whole), whole.size());
  ASSERT_TRUE(header.layout);
  EXPECT_EQ(header.layout->row->name, "FMail 1.4x-2.x");
  EXPECT_EQ(header.layout->export_links, 64u);
  EXPECT_EQ(header.record_count, 2u);
  // 512 fixed bytes and 64 links of 10 bytes each: 512 + 640 = 1152.
  EXPECT_EQ(header.record_size, 1152u);
  EXPECT_EQ(header.notes.back(), "- Config record layout: FMail 1.4x-2.x, 64 export links");
  EXPECT_FALSE(header.refusal);

  // The header alone, of a file that would hold one record less.
  const fmail::ArHeader cut =
      fmail::decode_ar_header(bytes_of(whole.substr(0, 50)), whole.size() - 1);
  // The size passed is one byte short of 50 + 2 * 1152 = 2354, and 2303 bytes after the header
  // hold only one whole record. The fields read the same as before, so the notes do not change and
  // only the refusal is new.
  EXPECT_EQ(cut.notes, header.notes);
  EXPECT_EQ(cut.refusal, " is cut short: its header counts 2 records, the file holds 1");

  const fmail::ArHeader empty = fmail::decode_ar_header({}, 0);
  EXPECT_FALSE(empty.layout);
  EXPECT_EQ(empty.refusal, " is not an FMail area file");
  // Missing bytes do not cut the notes short; the refusal comes on top of them.
  EXPECT_EQ(empty.notes.size(), 8u);  // every field shown, no layout line
}

TEST(FmailArDecoder, ARecordKeptOffTheBbsSaysSoAndGivesNoEntry) {
  FmailAreaFile ar;
  ar.export_links = 64;
  ar.areas = {area("OFF.BBS", 4)};
  ar.areas[0].export_to_bbs = false;
  const std::string bytes = ar.bytes();
  // Row 1 is the later layout, the one that 64 export links call for. A record carries no mark of
  // its own layout, so the caller has to pass the right row.
  const fmail::AreaLayout& later = fmail::kAreaLayouts[1];
  // The decoder expects the record at the start of its bytes, so the file header is cut off first.
  const fmail::ArRecord off =
      fmail::decode_ar_record(bytes_of(bytes.substr(fmail::kFirstRecord)), later, "H\\");
  EXPECT_FALSE(off.entry);
  EXPECT_EQ(off.notes, std::vector<std::string>{
                           "- Area OFF.BBS is not exported to the BBS in FMail, skipped"});

  // The same record in a row without the bit: every area goes to the BBS.
  fmail::AreaLayout without_bit = later;
  // Changes a copy of the row, so the shared table stays as it is. A flag of 0 says that the
  // layout has no such bit, and the cleared bit in the record must then be ignored.
  without_bit.export_to_bbs_flag = 0;
  const fmail::ArRecord taken =
      fmail::decode_ar_record(bytes_of(bytes.substr(fmail::kFirstRecord)), without_bit, "H\\");
  ASSERT_TRUE(taken.entry);
  EXPECT_EQ(taken.entry->BASEPATH, "H\\");
  EXPECT_EQ(taken.notes, std::vector<std::string>{"+ Found area OFF.BBS (About OFF.BBS)"});
}

TEST(FmailCfgDecoder, GivesEntriesGroupsAndLinesFromBytesAlone) {
  support::FmailConfig cfg;
  support::FmailAka aka;
  // The zone must not be 0, or the AKA would count as undefined and give no entry.
  aka.address = {2, 280, 1, 0};
  aka.netmail_board = 9;
  aka.board_name = "Netmail";
  cfg.akas = {aka};
  cfg.group_names[1] = "Local";
  config::GroupTables given;
  // The decoder gets the groups already set and returns the completed tables in its result: group
  // 1 keeps this pair, while group 2 takes its name from the bytes and its letter as short name.
  given.echo_group(1) = {"Mine", "MIN"};
  given.net_group(1) = {"My netmail", "MNT"};

  const fmail::DecodedCfg d = fmail::decode_fmail_cfg(bytes_of(cfg.bytes()), given);
  EXPECT_EQ(d.hudson_path, "C:\\FMAIL\\MSGBASE\\");
  ASSERT_EQ(d.netmail.size(), 1u);
  EXPECT_EQ(d.netmail[0].TAG, "Netmail");
  EXPECT_EQ(d.netmail[0].BOARD, 9u);
  EXPECT_EQ(d.netmail[0].BASEPATH, "C:\\FMAIL\\MSGBASE\\");
  EXPECT_EQ(d.groups.echo_group(1).GROUPNAME, "Mine");  // what the configuration file set stays
  EXPECT_EQ(d.groups.echo_group(2).GROUPNAME, "Local");
  EXPECT_EQ(d.groups.echo_group(2).CGROUP, "B");
  EXPECT_EQ(d.groups.net_group(1).CGROUP, "MNT");
  EXPECT_EQ(d.groups.net_group(2).GROUPNAME, "Netmail AKA 1");
  // The sum follows the order of the lines: four on the header and path, the heading for the
  // boards, one area, the heading for the groups, and 26 groups. A second netmail board would move
  // the group lines on by one.
  ASSERT_EQ(d.notes.size(), 4u + 1 + 1 + 1 + 26);
  EXPECT_EQ(d.notes[3], "- Hudson message base path: C:\\FMAIL\\MSGBASE\\");
  EXPECT_EQ(d.notes[5], "+ Found area Netmail (Netmail)");
  EXPECT_EQ(d.notes[7], "+ Found group A: <MIN> Mine");
  EXPECT_EQ(d.notes[8], "+ Found group B: <B> Local");
}

TEST(FmailCfgDecoder, BytesShortOfTheFieldsReadAsZeros) {
  const fmail::DecodedCfg d = fmail::decode_fmail_cfg({}, {});
  EXPECT_TRUE(d.netmail.empty());
  EXPECT_EQ(d.hudson_path, "");
  EXPECT_EQ(d.notes[0], "- Config version major: 0");
  EXPECT_EQ(d.notes[2], "- Config creation timestamp: 0x00000000");
  EXPECT_EQ(d.notes.back(), "+ Found group Z: <Z> <Not defined>");
}

}  // namespace
