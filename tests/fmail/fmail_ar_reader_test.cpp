/*
 * Drives the reader of FMAIL.AR over files built in memory and compares the exact message lines,
 * exit codes and area entries it gives. A test builds the bytes, puts them into a fake file system
 * through ArRun, calls its read step and then looks at the lines and areas left in the struct.
 * Later tests call the decoder directly on such bytes and hold it to the stage's results. Two
 * tests run the whole tool instead, to see what reaches the output files. Texts are compared byte
 * for byte, so a changed wording or order in the reader shows up here.
 */
#include "fmail/fmail_ar_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "../concord/conversion_run.h"
#include "area/area_list.h"
#include "run/run.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using support::FmailArea;
using support::FmailAreaFile;

// The directory part must stay the same as the one ArRun hands to the reader, which adds the file
// name itself.
const std::string kAr = "FM\\FMAIL.AR";
const std::string kHudson = "C:\\FMAIL\\MSGBASE\\";

// Order and duplicates are kept, so a comparison also shows an area entered twice or out of turn.
std::vector<std::string> fmail_tags(const area::AreaList& areas) {
  std::vector<std::string> out;
  for (const area::AreaEntry& e : areas) out.push_back(e.TAG);
  return out;
}

// One run of the reader over a FMAIL.AR in the directory "FM\".
struct ArRun {
  support::FakeSystem fake;
  area::AreaList areas;
  std::string hudson_path = kHudson;

  ArRun() { fake.terminal.plain_mode = true; }
  void put(const FmailAreaFile& ar) { fake.fs.put(kAr, ar.bytes()); }
  // Makes a new run over the same fake system but does not clear `areas`, so a test calls this
  // once per ArRun. The result is the process exit code: 0 for success, 5 for the failures tested
  // here. After a failure the areas entered so far can still be inspected.
  int read() {
    run::Run run(fake.sys);
    return report::exit_code(fmail::read_fmail_ar(run, run.inputs(), "FM\\", hudson_path, areas));
  }
  const std::vector<std::string>& lines() const { return fake.terminal.lines; }
  std::vector<std::string> tags() const { return fmail_tags(areas); }
  // The messages from the first "- Reading" on, without the header lines.
  std::vector<std::string> reads_and_areas() const {
    std::vector<std::string> out;
    for (const auto& line : lines()) {
      // Refusals, which begin with "!", and the "- Cause:" line are left out as well; a test that
      // needs them looks at lines().
      if (line.starts_with("- Reading") || line.starts_with("+ Found") || line.starts_with("? ") ||
          line.starts_with("- Closing"))
        out.push_back(line);
    }
    return out;
  }
};

// With board 0 and no path an area has no message base, and the reader passes over it until a test
// sets one of the two.
FmailArea hudson_area(std::string tag, std::uint16_t board) {
  FmailArea a;
  a.tag = std::move(tag);
  // Derived from the tag because found() rebuilds the same text from the tag alone.
  a.comment = "Comment of " + a.tag;
  a.board = board;
  return a;
}

FmailAreaFile numbered_areas(int count, std::uint16_t record_size = 1024) {
  FmailAreaFile ar;
  ar.record_size = record_size;
  // Area k sits on board k. Counting starts at 1 because board 0 would leave the first area
  // without a message base and out of the result. A count of 0 gives a header with no records.
  for (int k = 1; k <= count; ++k) {
    ar.areas.push_back(hudson_area("AREA" + std::to_string(k), static_cast<std::uint16_t>(k)));
  }
  return ar;
}

std::vector<std::string> numbered_tags(int from, int to) {
  std::vector<std::string> out;
  // Both ends are included, so 1 to 40 gives forty tags.
  for (int k = from; k <= to; ++k) out.push_back("AREA" + std::to_string(k));
  return out;
}

std::string found(const std::string& tag) {
  // Fits only areas whose comment is still the one hudson_area() wrote.
  return "+ Found area " + tag + " (Comment of " + tag + ")";
}

TEST(FmailArReader, ReportsTheHeaderAndEveryAreaOfARealFile) {
  ArRun r;
  FmailAreaFile ar;
  // NO.BASE is part of the header's count of 3 and of the size, 50 + 3 * 1024 = 3122, yet it gets
  // neither a line nor an entry. LINUX has a board and, from the next line on, a path too.
  ar.areas = {hudson_area("FIDO.SYSOP", 12), hudson_area("NO.BASE", 0), hudson_area("LINUX", 3)};
  ar.areas[2].path = "C:\\JAM\\LINUX";
  r.put(ar);

  ASSERT_EQ(r.read(), 0);
  // After a good read the closing line says "area-configuration file"; after a refusal or a failed
  // read it says "area configuration". The two wordings are compared exactly, so they must not be
  // made alike in the reader without changing these tests.
  const std::vector<std::string> want = {
      "- Opening FMail area-configuration FM\\FMAIL.AR",
      "+ FMail area-configuration FM\\FMAIL.AR opened, file size is 3122",
      "- Reading 3122 bytes from file",
      "- Config-ID string: FMail Area File rev. 1.1",
      "- Config revision: 272",
      "- Config data-type: 1026",
      "- Config header-size: 50",
      "- Config created:  1-Mar-97, 12:00:00",
      "- Config last modified:  2-Mar-97, 12:00:00",
      "- Config records: 3",
      "- Config record size: 1024",
      found("FIDO.SYSOP"),
      found("LINUX"),
      "- Closing FMail area-configuration file FM\\FMAIL.AR",
  };
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(r.tags(), (std::vector<std::string>{"FIDO.SYSOP", "LINUX"}));
}

TEST(FmailArReader, AreaEntryTakesEveryFieldOfItsRecord) {
  ArRun r;
  FmailAreaFile ar;
  FmailArea a = hudson_area("FIDO.SYSOP", 0);
  a.comment = "Fidonet sysops";
  a.path = "/var/spool/jam/sysop";
  a.group = 'C';
  a.aka = 4;
  a.local = true;
  a.origin = "The Example BBS, Somewhere";
  a.qwk_name = "SYSOP";
  // Option byte 8 has bit 3 without bit 5, so BITCLASS becomes 3. Option word 2 adds 2048 to the
  // base 33 of ATTRIBUTES, and the 0 in three_way is renumbered to 2 in MAPPEDBYTE.
  a.options.option_byte = 8;
  a.options.option_word = 2;
  a.options.three_way = 0;
  a.options.copied_byte = 7;
  a.options.block_byte = 300;
  a.options.value_a = 1;
  a.options.value_b = 2;
  a.options.value_c = 3;
  a.options.security = {{{5, 0xF, 0xFF}, {6, 0x10, 0x20}, {7, 0x80000000, 0xFFFFFFFF}}};
  a.export_to = {{2, 280, 1, 0}, {2, 280, 2, 0}};
  ar.areas = {a};
  r.put(ar);

  ASSERT_EQ(r.read(), 0);
  ASSERT_EQ(r.areas.size(), 1u);
  const area::AreaEntry& e = r.areas[0];
  EXPECT_EQ(e.TAG, "FIDO.SYSOP");
  EXPECT_EQ(e.COMMENT, "Fidonet sysops");
  EXPECT_EQ(e.QWKDESC, "SYSOP");
  // Groups are numbered from 1 at 'A', so 'C' is 3.
  EXPECT_EQ(e.GROUPNO, area::GroupRef(3));
  // Unlike the netmail boards, both flag sets are taken as they are.
  const std::array<area::SecurityBlock, 3> security = {
      {{5, 0xF, 0xFF}, {6, 0x10, 0x20}, {7, 0x80000000, 0xFFFFFFFF}}};
  EXPECT_EQ(e.security, security);
  EXPECT_EQ(e.BLOCKBYTE, 300u);
  EXPECT_EQ(e.TYPE, 0u);
  EXPECT_EQ(e.BASEPATH, "/var/spool/jam/sysop");
  EXPECT_EQ(e.BASEKIND, 1u);
  EXPECT_EQ(e.BOARD, 0u);
  EXPECT_EQ(e.MAPPEDBYTE, 2u);
  EXPECT_EQ(e.ATTRIBUTES, 33u + 2048);
  EXPECT_EQ(e.COPIEDBYTE, 7u);
  EXPECT_EQ(e.ORIGIN, "The Example BBS, Somewhere");
  EXPECT_EQ(e.BITCLASS, 3u);
  EXPECT_EQ(e.VALUEA, 1u);
  EXPECT_EQ(e.VALUEB, 2u);
  EXPECT_EQ(e.VALUEC, 3u);
  // AKANO is one above the stored index, so index 4 becomes 5.
  EXPECT_EQ(e.AKANO, 5u);
  EXPECT_EQ(e.INDIR, 0u);
  EXPECT_EQ(e.OPENSDIR, 0u);
  EXPECT_FALSE(e.ISDIR);
  EXPECT_TRUE(e.ACTIVE);
}

TEST(FmailArReader, MessageBaseOfAnAreaIsItsOwnPathOrItsHudsonBoard) {
  struct Case {
    const char* name;
    std::string path;
    std::uint16_t board;
    std::uint8_t kind;
    std::string hudson;
    bool entered;
    std::string want_path;
    std::uint32_t want_board;
    std::uint32_t want_kind;
  };
  // A path of the area's own wins: board 17 is dropped to 0 and the kind becomes 1. Without a path
  // the board decides, and the stored kind passes through unchanged, such as 3. A path of blanks
  // and tabs counts as none. An empty Hudson path does not keep an area out, but having neither
  // path nor board does.
  const Case cases[] = {
      {.name = "own path and a board",
       .path = "msgbase/jam/linux",
       .board = 17,
       .kind = 0,
       .hudson = kHudson,
       .entered = true,
       .want_path = "msgbase/jam/linux",
       .want_board = 0,
       .want_kind = 1},
      {.name = "hudson board",
       .path = "",
       .board = 12,
       .kind = 3,
       .hudson = kHudson,
       .entered = true,
       .want_path = kHudson,
       .want_board = 12,
       .want_kind = 3},
      {.name = "hudson board, empty hudson path",
       .path = "",
       .board = 12,
       .kind = 0,
       .hudson = "",
       .entered = true,
       .want_path = "",
       .want_board = 12,
       .want_kind = 0},
      {.name = "blank path is no path",
       .path = " \t ",
       .board = 5,
       .kind = 0,
       .hudson = kHudson,
       .entered = true,
       .want_path = kHudson,
       .want_board = 5,
       .want_kind = 0},
      {.name = "no message base",
       .path = "",
       .board = 0,
       .kind = 2,
       .hudson = kHudson,
       .entered = false,
       .want_path = "",
       .want_board = 0,
       .want_kind = 0},
      {.name = "blank path, no board",
       .path = "   ",
       .board = 0,
       .kind = 0,
       .hudson = kHudson,
       .entered = false,
       .want_path = "",
       .want_board = 0,
       .want_kind = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    r.hudson_path = c.hudson;
    FmailAreaFile ar;
    FmailArea a = hudson_area("AREA", c.board);
    a.path = c.path;
    a.base_kind = c.kind;
    ar.areas = {a};
    r.put(ar);
    ASSERT_EQ(r.read(), 0);
    if (!c.entered) {
      EXPECT_TRUE(r.areas.empty());
      // An area without a message base is passed over without a message, so only the two lines
      // about the file remain. The size is that of one record: 50 + 1024 = 1074.
      EXPECT_EQ(r.reads_and_areas(),
                (std::vector<std::string>{"- Reading 1074 bytes from file",
                                          "- Closing FMail area-configuration file FM\\FMAIL.AR"}));
      continue;
    }
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(r.areas[0].BASEPATH, c.want_path);
    EXPECT_EQ(r.areas[0].BOARD, c.want_board);
    EXPECT_EQ(r.areas[0].BASEKIND, c.want_kind);
  }
}

TEST(FmailArReader, FlagWordGroupMaskAndAkaIndexGiveTypeGroupAndAkano) {
  struct Case {
    bool local;
    std::optional<std::uint32_t> mask;
    char group;
    std::uint16_t aka;
    std::uint32_t type;
    int groupno;
    std::uint32_t akano;
  };
  // Without a set mask, 'A' and 'Z' give groups 1 and 26; mask 0 gives group 1 and mask 6 gives
  // group 4. Index 65535 must give 65536, so the addition needs more than the 16 bits of the
  // stored index, or the AKA number would wrap to 0. A local area has type 0, the others type 1.
  const Case cases[] = {
      {.local = false, .mask = {}, .group = 'A', .aka = 0, .type = 1, .groupno = 1, .akano = 1},
      {.local = true, .mask = {}, .group = 'Z', .aka = 31, .type = 0, .groupno = 26, .akano = 32},
      {.local = false,
       .mask = 0u,
       .group = 'A',
       .aka = 65535,
       .type = 1,
       .groupno = 1,
       .akano = 65536},
      {.local = false, .mask = 6u, .group = 'A', .aka = 2, .type = 1, .groupno = 4, .akano = 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << c.group << " aka " << c.aka);
    ArRun r;
    FmailAreaFile ar;
    FmailArea a = hudson_area("AREA", 1);
    a.local = c.local;
    a.group = c.group;
    a.group_mask = c.mask;
    a.aka = c.aka;
    ar.areas = {a};
    r.put(ar);
    ASSERT_EQ(r.read(), 0);
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(r.areas[0].TYPE, c.type);
    EXPECT_EQ(r.areas[0].GROUPNO, area::GroupRef(c.groupno));
    EXPECT_EQ(r.areas[0].AKANO, c.akano);
  }
}

TEST(FmailArReader, GroupMaskPastZIsReportedAndTheAreaStillEntered) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(4);
  // The test is made on the computed number, not on single bits: 3 << 24 has no bit above 25 and
  // still gives 27, because a second set bit adds one.
  ar.areas[1].group_mask = 1u << 26;  // group 27
  ar.areas[2].group_mask = 3u << 24;  // bits 24 and 25: 27 as well
  ar.areas[3].group_mask = 1u << 31;
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  // The complaint comes before the area's own line. A bad mask costs an area its group, not its
  // place in the list, so all four areas are found.
  EXPECT_EQ(r.reads_and_areas(),
            (std::vector<std::string>{
                "- Reading 4146 bytes from file", found("AREA1"),
                "? Invalid group mask for area AREA2, no group assigned", found("AREA2"),
                "? Invalid group mask for area AREA3, no group assigned", found("AREA3"),
                "? Invalid group mask for area AREA4, no group assigned", found("AREA4"),
                "- Closing FMail area-configuration file FM\\FMAIL.AR"}));
  ASSERT_EQ(r.areas.size(), 4u);
  // The number stays in the entry as computed, although the message speaks of no group. Code that
  // uses GROUPNO must therefore cope with values above 26; the group lookup answers 27 with its
  // not-defined text.
  EXPECT_EQ(r.areas[1].GROUPNO, area::GroupRef(27));
  EXPECT_EQ(r.areas[3].GROUPNO, area::GroupRef(32));
}

TEST(FmailArReader, HeaderSizeOtherThan50IsShownAndRefused) {
  // FMail would look for the records elsewhere; it never writes such a header.
  for (const int size : {0, 49, 51, 60, 999}) {
    SCOPED_TRACE(size);
    ArRun r;
    FmailAreaFile ar = numbered_areas(2);
    ar.header_size = static_cast<std::uint16_t>(size);
    r.put(ar);
    EXPECT_EQ(r.read(), 5);
    // Index 6 holds because three lines about the file come first, then identification, revision
    // and data type. The field is shown before it is judged, so the odd value can be seen in the
    // output.
    EXPECT_EQ(r.lines()[6], "- Config header-size: " + std::to_string(size));
    // The refusal is the last line but one, as the closing line follows it.
    EXPECT_EQ(r.lines().at(r.lines().size() - 2),
              "! FMail area-configuration FM\\FMAIL.AR has a header of " + std::to_string(size) +
                  " bytes, which FMail 1.20 to 2.x never write");
    EXPECT_TRUE(r.areas.empty());
  }
}

TEST(FmailArReader, RefillsTheBufferBeforeTheFirstIncompleteRecord) {
  // 40 records of 1,024 bytes: the first read takes 32,000 bytes; record 32 (at 31,794) is the
  // first that does not fit, so its start and the 9,010 bytes left are read before it.
  ArRun r;
  r.put(numbered_areas(40));
  ASSERT_EQ(r.read(), 0);
  // Record 32 starts at 50 + 31 * 1024 = 31794, so 206 of its bytes are already in the buffer.
  // They must be kept and joined with the 9010 new ones; reading on from byte 32000 without them
  // would shift this record and those after it.
  std::vector<std::string> want = {"- Reading 32000 bytes from file"};
  for (int k = 1; k <= 40; ++k) {
    // The refill is announced before area 32, since that area can be decoded only once its
    // remaining bytes are there.
    if (k == 32) want.push_back("- Reading 9010 bytes from file");
    want.push_back(found("AREA" + std::to_string(k)));
  }
  want.push_back("- Closing FMail area-configuration file FM\\FMAIL.AR");
  EXPECT_EQ(r.reads_and_areas(), want);
  EXPECT_EQ(r.tags(), numbered_tags(1, 40));
}

TEST(FmailArReader, IdentificationIsShownWithoutCtrlZ) {
  // Shown whatever it holds; only one that begins with "FMail" is read on.
  struct Case {
    std::string id, shown;
    int code;
  };
  // The test for "FMail" looks at the stored bytes, not at the shown text: with a leading Ctrl-Z
  // the display is the same, but the file is refused. That literal is split in two because an F
  // right after \x1A would be taken as one more hex digit. The 32-character texts have no
  // terminator, and their display must not run on into the header bytes that follow.
  const Case cases[] = {{"FMail\x1A Area\x1A\x1A", "FMail Area", 0},
                        {"\x1A"
                         "FMail\x1A Area\x1A\x1A",
                         "FMail Area", 5},
                        {std::string(32, 'X'), std::string(32, 'X'), 5},
                        {std::string(31, 'Y') + "\x1A", std::string(31, 'Y'), 5},
                        {"FMail" + std::string(27, 'Z'), "FMail" + std::string(27, 'Z'), 0},
                        {"", "", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ArRun r;
    FmailAreaFile ar = numbered_areas(1);
    ar.id_text = c.id;
    r.put(ar);
    EXPECT_EQ(r.read(), c.code);
    EXPECT_EQ(r.lines()[3], "- Config-ID string: " + c.shown);
  }
}

TEST(FmailArReader, EmptyFileShowsAnEmptyHeaderAndIsRefused) {
  ArRun r;
  r.fake.fs.put(kAr, "");
  EXPECT_EQ(r.read(), 5);
  // Nothing can be read, so there is no reading line, and the fields show as zero, the dates as
  // the start of 1970. The header size and record size are wrong too, but the refusal names the
  // identification because that is tested first.
  const std::vector<std::string> want = {
      "- Opening FMail area-configuration FM\\FMAIL.AR",
      "+ FMail area-configuration FM\\FMAIL.AR opened, file size is 0",
      "- Config-ID string: ",
      "- Config revision: 0",
      "- Config data-type: 0",
      "- Config header-size: 0",
      "- Config created:  1-Jan-70, 00:00:00",
      "- Config last modified:  1-Jan-70, 00:00:00",
      "- Config records: 0",
      "- Config record size: 0",
      "! FMail area-configuration FM\\FMAIL.AR is not an FMail area file",
      "- Closing FMail area configuration FM\\FMAIL.AR",
  };
  EXPECT_EQ(r.lines(), want);
  EXPECT_TRUE(r.areas.empty());
}

// The messages after the header (and the record-layout line, where there is one).
std::vector<std::string> after_header(const std::vector<std::string>& lines) {
  // Searches for the last header line instead of using a fixed index, because the number of lines
  // before it varies: an empty file has no reading line. If the header was not shown, the whole
  // list comes back, and a failing comparison then prints what did happen.
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("- Config record size: ");
  });
  if (at == lines.end()) return lines;
  ++at;
  if (at != lines.end() && at->starts_with("- Config record layout: ")) ++at;
  return {at, lines.end()};
}

TEST(FmailArReader, FileFMailCannotHaveWrittenWholeIsRefusedAfterItsHeader) {
  // Each of these would drop echo areas from the BBS or enter one area many times.
  const std::string name = "! FMail area-configuration FM\\FMAIL.AR";
  const std::string not_fmail = name + " is not an FMail area file";
  const auto records_of = [&](int n) {
    return name + " has records of " + std::to_string(n) +
           " bytes, which FMail 1.20 to 2.x never write";
  };
  const auto header_of = [&](int n) {
    return name + " has a header of " + std::to_string(n) +
           " bytes, which FMail 1.20 to 2.x never write";
  };
  // Only whole records count as held: the file size less 50, divided by the record size and
  // rounded down. For three records of 1024 bytes that lack one byte this is 3071 / 1024, so 2 are
  // held.
  const auto cut_short = [&](int counted, int held) {
    return name + " is cut short: its header counts " + std::to_string(counted) +
           " records, the file holds " + std::to_string(held);
  };
  struct Case {
    const char* name;
    FmailAreaFile ar;
    std::optional<std::size_t> file_size;  // the file cut to this many bytes
    std::string refusal;
  };
  // With a link count given, the fixed record size is cleared so that the size follows from the
  // links instead; 100 links come to records of 1512 bytes. Leaving the size set would put the two
  // at odds.
  const auto areas = [](int count, std::uint16_t record_size, std::uint16_t links = 0) {
    FmailAreaFile ar = numbered_areas(count, record_size);
    if (links != 0) {
      ar.record_size.reset();
      ar.export_links = links;
    }
    return ar;
  };
  // Takes the file by value, so a case changes its own copy and can be written as one expression.
  const auto with = [](FmailAreaFile ar, auto change) {
    change(ar);
    return ar;
  };
  // The reasons are tested in a fixed order: identification, header size, record size, then
  // length. Cases with several defects pin that order. A file of 60 bytes with a foreign
  // identification and 830-byte records, for example, is refused only as foreign. A file shorter
  // than the 50-byte header fails the first test even when its identification is right.
  const Case cases[] = {
      {"shorter than the header", areas(1, 1024), 49, not_fmail},
      {"header only, cut in the record size", areas(0, 1024), 48, not_fmail},
      {"foreign identification",
       with(areas(2, 1024), [](auto& a) { a.id_text = "Squish"; }),
       {},
       not_fmail},
      {"identification in other letter case",
       with(areas(2, 1024), [](auto& a) { a.id_text = "FMAIL Area File rev. 1.1"; }),
       {},
       not_fmail},
      {"identification first, before a bad record size and length",
       with(areas(2, 830), [](auto& a) { a.id_text = "Squish"; }), 60, not_fmail},
      {"identification first, before a header size of 60",
       with(areas(2, 1024), [](auto& a) { a.id_text = "Squish", a.header_size = 60; }),
       {},
       not_fmail},
      {"header size 60",
       with(areas(2, 1024), [](auto& a) { a.header_size = 60; }),
       {},
       header_of(60)},
      {"header size before the record size",
       with(areas(2, 830), [](auto& a) { a.header_size = 60; }),
       {},
       header_of(60)},
      {"header size before the length",
       with(areas(7, 1024), [](auto& a) { a.header_size = 40, a.stated_record_count = 10; }),
       {},
       header_of(40)},
      {"record size 0",
       with(areas(2, 1024), [](auto& a) { a.stated_record_size = 0; }),
       {},
       records_of(0)},
      {"FMail 1.02 records", areas(3, 830), {}, records_of(830)},
      {"records shorter than their fields", areas(300, 200), {}, records_of(200)},
      {"1,065-byte records", areas(31, 1065), {}, records_of(1065)},
      {"records larger than the buffer", areas(3, 40000), {}, records_of(40000)},
      {"the largest record size", areas(2, 65535), 50 + 65535 + 1000, records_of(65535)},
      {"record size before the length", areas(5, 1030), 100, records_of(1030)},
      {"more records counted than held",
       with(areas(7, 1024), [](auto& a) { a.stated_record_count = 10; }),
       {},
       cut_short(10, 7)},
      {"last record one byte short", areas(3, 1024), 50 + 3 * 1024 - 1, cut_short(3, 2)},
      {"last record holds only its signature", areas(3, 1024), 50 + 2 * 1024 + 1, cut_short(3, 2)},
      {"cut 500 bytes into record 39 of 40", areas(40, 1024), 50 + 38 * 1024 + 500,
       cut_short(40, 38)},
      {"later layout, last record one byte short", areas(3, 0, 100), 50 + 3 * 1512 - 1,
       cut_short(3, 2)},
      {"later layout, header alone", areas(2, 0, 64), 50, cut_short(2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    std::string bytes = c.ar.bytes();
    // The cut is made after the bytes are built, so the header still counts the records that are
    // lost.
    if (c.file_size) bytes.resize(*c.file_size);
    r.fake.fs.put(kAr, bytes);
    EXPECT_EQ(r.read(), 5);
    // Exactly two lines may follow the header. No area may be announced before the refusal, even
    // where the first records of a cut file are whole.
    EXPECT_EQ(
        after_header(r.lines()),
        (std::vector<std::string>{c.refusal, "- Closing FMail area configuration FM\\FMAIL.AR"}));
    EXPECT_TRUE(r.areas.empty());
  }
}

TEST(FmailArReader, ARefusedFileEndsTheRunWith5AndChangesNothing) {
  concord_test::Conversion c("KEEPBOARDNUMBERS=YES\r\n");
  c.database({{"A", 5, true}});
  c.areas({"A", "B", "C"});
  std::string cut = *c.fake.fs.get("/bbs/fmail/FMAIL.AR");
  cut.resize(cut.size() - 1);  // a partial copy
  c.fake.fs.put("/bbs/fmail/FMAIL.AR", cut);
  // Stands for the result of an earlier run, which a refused input file must leave as it was.
  c.fake.fs.put(concord_test::kMareas, "old board list");
  std::map<std::string, std::string> before;
  // Maps each path to its whole content, so a file that is added, removed or altered shows up as a
  // difference.
  for (const std::string& p : c.fake.fs.paths()) before[p] = *c.fake.fs.get(p);
  EXPECT_EQ(c.run(), 5);
  EXPECT_TRUE(
      c.shown("! FMail area-configuration /bbs/fmail/FMAIL.AR is cut short: its header "
              "counts 3 records, the file holds 2"));
  std::map<std::string, std::string> after;
  for (const std::string& p : c.fake.fs.paths()) after[p] = *c.fake.fs.get(p);
  // The configuration file is taken out of both maps, so the comparison says nothing about it.
  after.erase("KORVALIN.INI");
  before.erase("KORVALIN.INI");
  EXPECT_EQ(after, before);
}

TEST(FmailArReader, NoRecordsAndBytesPastTheLastRecordAreNoDamage) {
  struct Case {
    const char* name;
    int count;
    std::size_t extra;  // bytes after the last record
    std::vector<std::string> tags;
  };
  // Too few bytes are damage, too many are not. With 512 bytes after the second record the
  // header's count still decides, and no third area is tried.
  const Case cases[] = {
      {"no echo areas", 0, 0, {}},
      {"no echo areas, bytes after the header", 0, 700, {}},
      {"half a record more than counted", 2, 512, numbered_tags(1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    r.fake.fs.put(kAr, numbered_areas(c.count).bytes() + std::string(c.extra, 'x'));
    ASSERT_EQ(r.read(), 0);
    EXPECT_EQ(r.tags(), c.tags);
    EXPECT_EQ(r.lines().back(), "- Closing FMail area-configuration file FM\\FMAIL.AR");
  }
}

TEST(FmailArReader, LaterFMailKeepsAnAreaOffTheBbsUnlessActiveAndExported) {
  const std::string skipped = "- Area AREA is not exported to the BBS in FMail, skipped";
  const std::string inactive = "- Area AREA is not active in FMail, skipped";
  struct Case {
    const char* name;
    std::uint16_t links;  // 0: the 1.2x records, which have neither bit
    bool active;
    bool exported;
    std::uint16_t board;
    std::vector<std::string> want;  // the lines of the first area
    std::vector<std::string> tags;
  };
  // A missing message base is noticed first and passes without a message, even for an inactive or
  // unexported area. Next comes the active bit, then the export bit, so an area that lacks both
  // gets only the inactive line. Records of the 1.2x layout have neither bit, and their areas are
  // entered whatever the case sets here.
  const Case cases[] = {
      {.name = "later, active, exported",
       .links = 128,
       .active = true,
       .exported = true,
       .board = 7,
       .want = {found("AREA")},
       .tags = {"AREA", "NEXT"}},
      {.name = "later, active, not exported",
       .links = 128,
       .active = true,
       .exported = false,
       .board = 7,
       .want = {skipped},
       .tags = {"NEXT"}},
      {.name = "later, inactive, exported",
       .links = 128,
       .active = false,
       .exported = true,
       .board = 7,
       .want = {inactive},
       .tags = {"NEXT"}},
      {.name = "later, inactive, not exported: said once",
       .links = 128,
       .active = false,
       .exported = false,
       .board = 7,
       .want = {inactive},
       .tags = {"NEXT"}},
      {.name = "later, inactive, own path",
       .links = 64,
       .active = false,
       .exported = true,
       .board = 0,
       .want = {inactive},
       .tags = {"NEXT"}},
      {.name = "later, not exported, no message base",
       .links = 128,
       .active = true,
       .exported = false,
       .board = 0,
       .want = {},
       .tags = {"NEXT"}},
      {.name = "later, inactive, no message base",
       .links = 128,
       .active = false,
       .exported = true,
       .board = 0,
       .want = {},
       .tags = {"NEXT"}},
      {.name = "1.2x, inactive and not exported",
       .links = 0,
       .active = false,
       .exported = false,
       .board = 7,
       .want = {found("AREA")},
       .tags = {"AREA", "NEXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    FmailAreaFile ar;
    // The link count also selects the layout of the records: 0 gives the one without the two bits.
    ar.export_links = c.links;
    // NEXT follows in each case, which shows that a skipped record neither ends the loop nor
    // shifts the record after it.
    ar.areas = {hudson_area("AREA", c.board), hudson_area("NEXT", 8)};
    ar.areas[0].active = c.active;
    ar.areas[0].export_to_bbs = c.exported;
    // The link count of 64 marks the one case with a path of its own. Its board is 0, so the path
    // alone gives it a message base, and the inactive line proves that the bit was looked at.
    if (c.links == 64) ar.areas[0].path = "D:\\JAM\\AREA";
    r.put(ar);
    ASSERT_EQ(r.read(), 0);
    std::vector<std::string> want = c.want;
    want.push_back(found("NEXT"));
    want.push_back("- Closing FMail area-configuration file FM\\FMAIL.AR");
    EXPECT_EQ(after_header(r.lines()), want);
    EXPECT_EQ(r.tags(), c.tags);
  }
}

TEST(FmailArReader, EveryFailureIsReportedAndEndsTheStage) {
  using Call = support::FaultyFileSystem::Call;
  const std::string closing = "- Closing FMail area configuration FM\\FMAIL.AR";
  const std::string cause = "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError);
  struct Case {
    const char* name;
    bool present;
    std::optional<Call> fails = {};
    std::optional<std::size_t> readable = {};
    std::vector<std::string> want;  // from the first line that differs from a normal run
  };
  // How far the reader got decides what it says. A missing file gets one line, without an opening
  // line or a cause. A failed open or presence test gives a cause but no closing line, as nothing
  // was opened. A failed read closes the file too. With 31999 readable bytes the first read is one
  // byte short of 32000, which fails it as a whole: the areas that did arrive complete are not
  // entered.
  const Case cases[] = {
      {.name = "missing",
       .present = false,
       .want = {"? Cannot find FMail area-configuration FM\\FMAIL.AR"}},
      {.name = "cannot open",
       .present = true,
       .fails = Call::kOpenRead,
       .want = {"- Opening FMail area-configuration FM\\FMAIL.AR",
                "? Cannot open FMail area-configuration FM\\FMAIL.AR", cause}},
      {.name = "cannot tell whether it is there",
       .present = true,
       .fails = Call::kExists,
       .want = {"- Opening FMail area-configuration FM\\FMAIL.AR",
                "? Cannot open FMail area-configuration FM\\FMAIL.AR", cause}},
      {.name = "first read short",
       .present = true,
       .readable = 31999,
       .want = {"- Opening FMail area-configuration FM\\FMAIL.AR",
                "+ FMail area-configuration FM\\FMAIL.AR opened, file size is 41010",
                "- Reading 32000 bytes from file", "? Error while reading",
                "- Cause: the file got shorter while it was read", closing}},
      {.name = "first read refused",
       .present = true,
       .fails = Call::kRead,
       .want = {"- Opening FMail area-configuration FM\\FMAIL.AR",
                "+ FMail area-configuration FM\\FMAIL.AR opened, file size is 41010",
                "- Reading 32000 bytes from file", "? Error while reading", cause, closing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    if (c.present) r.put(numbered_areas(40));
    if (c.fails) r.fake.faults.fail(*c.fails, kAr);
    if (c.readable) r.fake.fs.cut_reads_after(kAr, *c.readable);
    EXPECT_EQ(r.read(), 5);
    // The whole list is compared, so no header field may be shown after a first read that failed.
    EXPECT_EQ(r.lines(), c.want);
    EXPECT_TRUE(r.areas.empty());
  }
}

TEST(FmailArReader, FailedRefillKeepsTheAreasReadSoFarAndClosesTheFile) {
  ArRun r;
  r.put(numbered_areas(40));
  // The file has 41010 bytes. The first read gets its 32000, but the refill gets only 9000 of the
  // 9010 it asks for.
  r.fake.fs.cut_reads_after(kAr, 32000 + 9000);
  EXPECT_EQ(r.read(), 5);
  std::vector<std::string> want = {"- Reading 32000 bytes from file"};
  for (int k = 1; k <= 31; ++k) want.push_back(found("AREA" + std::to_string(k)));
  want.push_back("- Reading 9010 bytes from file");
  want.push_back("? Error while reading");
  want.push_back("- Closing FMail area configuration FM\\FMAIL.AR");
  EXPECT_EQ(r.reads_and_areas(), want);
  // Checked by itself because reads_and_areas() leaves the cause out.
  EXPECT_EQ(r.lines().at(r.lines().size() - 2), "- Cause: the file got shorter while it was read");
  // A refusal leaves the list empty, but a failed refill keeps areas 1 to 31. A caller must
  // therefore go by the exit code and not by whether the list holds anything.
  EXPECT_EQ(r.areas.size(), 31u);
}

codec::Bytes bytes_of(const std::string& s) {
  // The length is passed along, so zero bytes inside a record do not end it. The pointer goes into
  // `s`; the callers here keep the string alive until the decoder has returned, temporaries
  // included.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The decoder alone, bytes in, entries and the lines to show out: the stage adds only its own
// lines about the file (opening, reading, closing, the name in a refusal).
TEST(FmailArDecoder, GivesTheStagesEntriesAndLinesFromBytesAlone) {
  FmailAreaFile later;
  later.export_links = 100;
  // In the later layout NO.BASE, OFF.BBS and ASLEEP drop out, each for its own reason. In the
  // earlier one, which lacks the active and export bits, OFF.BBS and ASLEEP are entered as well.
  later.areas = {hudson_area("KEPT", 1),   hudson_area("NO.BASE", 0),  hudson_area("OFF.BBS", 2),
                 hudson_area("PAST.Z", 3), hudson_area("OWN.PATH", 0), hudson_area("ASLEEP", 5)};
  later.areas[2].export_to_bbs = false;
  later.areas[5].active = false;
  later.areas[3].group_mask = 0x80000000;
  later.areas[4].path = "D:\\JAM\\OWN";
  FmailAreaFile old = later;
  old.export_links = 0;
  FmailAreaFile refused = later;
  // Fits neither layout, so this is the one file of the three that must come back with a refusal.
  refused.record_size = 1100;

  for (const FmailAreaFile* file : {&later, &old, &refused}) {
    SCOPED_TRACE(file->written_record_size());
    ArRun r;
    r.put(*file);
    (void)r.read();
    // What is left after the stage's own lines are taken away must equal the decoder's notes, in
    // the same order. A new line in the stage about the file therefore needs its prefix in the
    // filter below.
    std::vector<std::string> want;
    for (const std::string& line : r.lines()) {
      // The stage's own lines about the file, which the decoder has no part in.
      if (!line.starts_with("- Opening") && !line.starts_with("+ FMail area-configuration") &&
          !line.starts_with("- Reading") && !line.starts_with("- Closing") &&
          !line.starts_with("! FMail area-configuration"))
        want.push_back(line);
    }

    const fmail::DecodedAr decoded = fmail::decode_fmail_ar(bytes_of(file->bytes()), kHudson);
    EXPECT_EQ(decoded.notes, want);
    EXPECT_EQ(fmail_tags(decoded.areas), r.tags());
    EXPECT_EQ(decoded.refusal.has_value(), file == &refused);
  }
  const fmail::DecodedAr decoded = fmail::decode_fmail_ar(bytes_of(later.bytes()), kHudson);
  EXPECT_EQ(fmail_tags(decoded.areas), (std::vector<std::string>{"KEPT", "PAST.Z", "OWN.PATH"}));
  ASSERT_EQ(decoded.areas.size(), 3u);
  EXPECT_EQ(decoded.areas[0].BASEPATH, kHudson);
  EXPECT_EQ(decoded.areas[2].BASEPATH, "D:\\JAM\\OWN");
}

TEST(FmailArDecoder, HeaderSaysTheLayoutAndWhyAFileIsRefused) {
  FmailAreaFile ar;
  ar.export_links = 64;
  ar.areas = {hudson_area("ONE", 1), hudson_area("TWO", 2)};
  const std::string whole = ar.bytes();

  const fmail::ArHeader header = fmail::decode_ar_header(bytes_of(whole), whole.size());
  ASSERT_TRUE(header.layout);
  EXPECT_EQ(header.layout->row->name, "FMail 1.4x-2.x");
  EXPECT_EQ(header.layout->export_links, 64u);
  EXPECT_EQ(header.record_count, 2u);
  // The record size follows from the links: 64 give 1152 bytes here, against the 1512 for 100
  // links in the refusal cases, so a link takes 10 bytes.
  EXPECT_EQ(header.record_size, 1152u);
  EXPECT_EQ(header.notes.back(), "- Config record layout: FMail 1.4x-2.x, 64 export links");
  EXPECT_FALSE(header.refusal);

  // The header alone, of a file that would hold one record less.
  const fmail::ArHeader cut =
      fmail::decode_ar_header(bytes_of(whole.substr(0, 50)), whole.size() - 1);
  EXPECT_EQ(cut.notes, header.notes);
  // The file size is passed apart from the bytes, so the length can be judged with only the header
  // in hand. The whole file has 50 + 2 * 1152 = 2354 bytes; told 2353, the decoder counts one
  // whole record. The text begins with a space because the stage puts the file's name in front of
  // it.
  EXPECT_EQ(cut.refusal, " is cut short: its header counts 2 records, the file holds 1");

  const fmail::ArHeader empty = fmail::decode_ar_header({}, 0);
  // A refused identification can leave the layout unset, so a caller has to test it before using
  // it.
  EXPECT_FALSE(empty.layout);
  EXPECT_EQ(empty.refusal, " is not an FMail area file");
  EXPECT_EQ(empty.notes.size(), 8u);  // every field shown, no layout line
}

TEST(FmailArDecoder, ARecordKeptOffTheBbsSaysSoAndGivesNoEntry) {
  FmailAreaFile ar;
  ar.export_links = 64;
  ar.areas = {hudson_area("OFF.BBS", 4)};
  ar.areas[0].export_to_bbs = false;
  const std::string bytes = ar.bytes();
  // The record decoder takes the layout from its caller, so this row must match the link count the
  // file was built with.
  const fmail::AreaLayout& later = fmail::kAreaLayouts[1];
  const fmail::ArRecord off =
      fmail::decode_ar_record(bytes_of(bytes.substr(fmail::kFirstRecord)), later, "H\\");
  EXPECT_FALSE(off.entry);
  EXPECT_EQ(off.notes, std::vector<std::string>{
                           "- Area OFF.BBS is not exported to the BBS in FMail, skipped"});

  // The same record in a row without the bit: every area goes to the BBS.
  fmail::AreaLayout without_bit = later;
  // A flag of 0 means that the layout has no such bit, and the test for it is passed over. The
  // change is made on a copy, so the shared table keeps its flag for the other tests.
  without_bit.export_to_bbs_flag = 0;
  const fmail::ArRecord taken =
      fmail::decode_ar_record(bytes_of(bytes.substr(fmail::kFirstRecord)), without_bit, "H\\");
  ASSERT_TRUE(taken.entry);
  EXPECT_EQ(taken.entry->BASEPATH, "H\\");
  EXPECT_EQ(taken.notes, std::vector<std::string>{found("OFF.BBS")});

  // Inactive as well: only that is said. A row without the active bit takes every area.
  ar.areas[0].active = false;
  // Built again from `ar`, since `bytes` still holds the record as it was before the bit was
  // cleared.
  const std::string asleep = ar.bytes().substr(fmail::kFirstRecord);
  const fmail::ArRecord inactive = fmail::decode_ar_record(bytes_of(asleep), later, "H\\");
  EXPECT_FALSE(inactive.entry);
  EXPECT_EQ(inactive.notes,
            std::vector<std::string>{"- Area OFF.BBS is not active in FMail, skipped"});
  without_bit.active_flag = 0;
  // Both flags are 0 by now, so a record that is inactive and unexported still gives an entry.
  EXPECT_TRUE(fmail::decode_ar_record(bytes_of(asleep), without_bit, "H\\").entry);
}

}  // namespace

namespace {

// A whole run, as the sysop sees it: FMail's own texts stay the bytes FMail wrote, the paths a
// UTF-8 configuration line names are shown in code page 437, and the boards are those FMail's
// own exports would give.
TEST(FmailTexts, AreShownAsFMailWroteThemAndPathsInCodePage437) {
  // Read as UTF-8 the three bytes are a single character. Code that guessed the encoding from the
  // bytes would convert them and so change a text that has to pass through untouched.
  const std::string sze = "\xE1\x81\x82";  // "ßüé", which happens to be valid UTF-8
  // C3 BC is the UTF-8 form of the letter that is 81 in code page 437. This text comes from the
  // configuration line, so it must be converted, unlike the one above.
  const std::string zurich_utf8 = "Z\xC3\xBCrich";
  concord_test::Conversion c("LOGNAME=/bbs/run.log\r\n");
  support::FmailConfig cfg;
  cfg.hudson_path = "C:\\" + sze + "\\";
  cfg.group_names[0] = "Gruppe " + sze;
  support::FmailAreaFile ar;
  ar.export_links = 64;
  const auto area = [](std::string tag, std::string comment, std::uint16_t board) {
    FmailArea a;
    a.tag = std::move(tag);
    a.comment = std::move(comment);
    a.board = board;
    return a;
  };
  ar.areas = {area("SZE", sze, 1), area("ASLEEP", "Inactive", 2), area("OFF", "Unexported", 3),
              area("NO.DESC", "", 4)};
  // The inactive and the unexported area show that the skip messages come through a whole run as
  // well, and that neither area gets a board.
  ar.areas[1].active = false;
  ar.areas[2].export_to_bbs = false;
  support::write_fmail(c.fake.fs, "/bbs/" + zurich_utf8 + "/", cfg, ar);
  // Saved by an editor in UTF-8: its FMAIL path is UTF-8, the rest of the file ASCII.
  c.fake.fs.put("KORVALIN.INI", "[SETTINGS]\r\nFMAIL=/bbs/" + zurich_utf8 +
                                    "\r\nCONCORD=/bbs/concord\r\nLOGNAME=/bbs/run.log\r\n");
  ASSERT_EQ(app::run_tool(c.fake.sys, {"/NOWAIT"}), 0);

  const std::vector<std::string> lines = {
      "+ Opening FMail-configuration file /bbs/Z\x81rich/FMAIL.CFG",
      "- Hudson message base path: C:\\" + sze + "\\",
      "+ Found group A: <A> Gruppe " + sze,
      "+ Found area SZE (" + sze + ")",
      "- Area ASLEEP is not active in FMail, skipped",
      "- Area OFF is not exported to the BBS in FMail, skipped",
      "+ Found area NO.DESC ()",
  };
  const std::string log = *c.fake.fs.get("/bbs/run.log");
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(c.shown(line));
    // In the log two spaces take the place of the two-character mark, and the entry ends in CR LF.
    // Matching all of it also proves that nothing follows the text on its line.
    EXPECT_NE(log.find("  " + line.substr(2) + "\r\n"), std::string::npos);
  }
  // The UTF-8 form of the path may appear nowhere in the log, not only in the lines listed above.
  EXPECT_EQ(log.find(zurich_utf8), std::string::npos);

  const std::vector<concord::MareasRecord> boards =
      concord::parse_file(*c.fake.fs.get(concord_test::kMareas));
  // Four areas go in, but only SZE and NO.DESC become boards.
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0].name.text, sze);
  EXPECT_EQ(boards[1].TAG.text, "NO.DESC");
  // With an empty comment the board's name falls back to the tag.
  EXPECT_EQ(boards[1].name.text, "NO.DESC");
}

// Decoded into the room of the record before, a record comes out as it does on its own: nothing
// of the one before stays (a longer text, a text group, a path that made it no Hudson area).
TEST(FmailArDecoder, ARecordDecodedIntoUsedRoomIsAsOnItsOwn) {
  FmailAreaFile ar;
  ar.export_links = 64;
  FmailArea first = hudson_area("A.MUCH.LONGER.TAG.THAN.THE.NEXT", 0);
  first.comment = "A comment longer than the next one's";
  first.path = "/bbs/jam/first";
  first.origin = "An origin of its own";
  first.qwk_name = "FIRSTQWK";
  // All bits set give group 33, so this record also produces the group complaint, which must not
  // come up again for NEXT.
  first.group_mask = 0xFFFFFFFF;  // past Z: said as invalid
  ar.areas = {first, hudson_area("NEXT", 7)};
  const std::string bytes = ar.bytes();
  const fmail::AreaLayout& later = fmail::kAreaLayouts[1];
  // Two records of equal size follow the header, so half of what remains is one record, 1152 bytes
  // with 64 links.
  const std::size_t size = (bytes.size() - fmail::kFirstRecord) / 2;
  const std::string records[] = {bytes.substr(fmail::kFirstRecord, size),
                                 bytes.substr(fmail::kFirstRecord + size, size)};
  const auto record = [&](std::size_t k) { return bytes_of(records[k]); };
  fmail::DecodedRecord room;
  // Values planted before the first round make sure that even the first record meets used room.
  room.entry.CGROUP = "LEFT OVER";
  room.entry.ISDIR = true;
  // The order matters: the long record goes first, so the short one meets its leftovers. A decoder
  // that wrote only the fields it needs would leave the first record's path or the ends of its
  // texts in NEXT.
  for (std::size_t k : {0u, 1u}) {
    fmail::decode_ar_record(record(k), later, "H\\", room);
    const fmail::ArRecord alone = fmail::decode_ar_record(record(k), later, "H\\");
    ASSERT_TRUE(alone.entry);
    EXPECT_EQ(room.entry, *alone.entry) << k;
    std::vector<std::string> notes;
    std::string line;
    // A note arrives as a view that owns no text, so it is copied into a string before the
    // callback returns.
    fmail::each_note(room, line, [&](std::string_view note) { notes.emplace_back(note); });
    EXPECT_EQ(notes, alone.notes) << k;
  }
}

}  // namespace
