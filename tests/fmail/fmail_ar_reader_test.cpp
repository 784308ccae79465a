#include "fmail/fmail_ar_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using support::FmailArea;
using support::FmailAreaFile;

const std::string kAr = "FM\\FMAIL.AR";
const std::string kHudson = "C:\\FMAIL\\MSGBASE\\";

// One run of the reader over a FMAIL.AR in the directory "FM\".
struct ArRun {
  support::FakeSystem fake;
  config::Settings settings;
  fmail::AreaList areas;
  std::string hudson_path = kHudson;

  ArRun() {
    fake.terminal.plain_mode = true;
    settings.FMAIL = "FM\\";
  }
  void put(const FmailAreaFile& ar) { fake.fs.put(kAr, ar.bytes()); }
  int read() {
    report::Run run(fake.sys);
    return fmail::read_fmail_ar(run, settings, hudson_path, areas);
  }
  const std::vector<std::string>& lines() const { return fake.terminal.lines; }
  std::vector<std::string> tags() const {
    std::vector<std::string> out;
    for (const auto& e : areas) out.push_back(e.TAG);
    return out;
  }
  // The messages from the first "- Reading" on, without the header lines.
  std::vector<std::string> reads_and_areas() const {
    std::vector<std::string> out;
    for (const auto& line : lines()) {
      if (line.starts_with("- Reading") || line.starts_with("+ Found") || line.starts_with("? ") ||
          line.starts_with("- Closing"))
        out.push_back(line);
    }
    return out;
  }
};

FmailArea hudson_area(std::string tag, std::uint16_t board) {
  FmailArea a;
  a.tag = std::move(tag);
  a.comment = "Comment of " + a.tag;
  a.board = board;
  return a;
}

FmailAreaFile numbered_areas(int count, std::uint16_t record_size = 1024) {
  FmailAreaFile ar;
  ar.record_size = record_size;
  for (int k = 1; k <= count; ++k) {
    ar.areas.push_back(hudson_area("AREA" + std::to_string(k), static_cast<std::uint16_t>(k)));
  }
  return ar;
}

std::vector<std::string> numbered_tags(int from, int to) {
  std::vector<std::string> out;
  for (int k = from; k <= to; ++k) out.push_back("AREA" + std::to_string(k));
  return out;
}

// Every field read from a record, for comparing entries whole.
std::string fields(const fmail::AreaEntry& e) {
  std::string out = e.TAG + "|" + e.COMMENT + "|" + e.QWKDESC + "|" + e.ORIGIN + "|" + e.BASEPATH;
  for (const std::uint32_t v : {static_cast<std::uint32_t>(std::get<int>(e.GROUPNO)),
                                e.SECURITY1,
                                e.SECURITY2,
                                e.SECURITY3,
                                e.FLAGSON1,
                                e.FLAGSOFF1,
                                e.FLAGSON2,
                                e.FLAGSOFF2,
                                e.FLAGSON3,
                                e.FLAGSOFF3,
                                e.BLOCKBYTE,
                                e.TYPE,
                                e.BASEKIND,
                                e.BOARD,
                                e.MAPPEDBYTE,
                                e.ATTRIBUTES,
                                e.COPIEDBYTE,
                                e.BITCLASS,
                                e.VALUEA,
                                e.VALUEB,
                                e.VALUEC,
                                e.AKANO}) {
    out += "|" + std::to_string(v);
  }
  return out;
}

std::string found(const std::string& tag) {
  return "+ Found area " + tag + " (Comment of " + tag + ")";
}

TEST(FmailArReader, ReportsTheHeaderAndEveryAreaOfARealFile) {
  ArRun r;
  FmailAreaFile ar;
  ar.areas = {hudson_area("FIDO.SYSOP", 12), hudson_area("NO.BASE", 0), hudson_area("LINUX", 3)};
  ar.areas[2].path = "C:\\JAM\\LINUX";
  r.put(ar);

  ASSERT_EQ(r.read(), 0);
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
  const fmail::AreaEntry& e = r.areas[0];
  EXPECT_EQ(e.TAG, "FIDO.SYSOP");
  EXPECT_EQ(e.COMMENT, "Fidonet sysops");
  EXPECT_EQ(e.QWKDESC, "SYSOP");
  EXPECT_EQ(e.GROUPNO, fmail::GroupRef(3));
  EXPECT_EQ(e.SECURITY1, 5u);
  EXPECT_EQ(e.SECURITY2, 6u);
  EXPECT_EQ(e.SECURITY3, 7u);
  // Unlike the netmail boards, both flag sets are taken as they are.
  EXPECT_EQ(e.FLAGSON1, 0xFu);
  EXPECT_EQ(e.FLAGSOFF1, 0xFFu);
  EXPECT_EQ(e.FLAGSON2, 0x10u);
  EXPECT_EQ(e.FLAGSOFF2, 0x20u);
  EXPECT_EQ(e.FLAGSON3, 0x80000000u);
  EXPECT_EQ(e.FLAGSOFF3, 0xFFFFFFFFu);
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
  EXPECT_EQ(e.AKANO, 5u);
  EXPECT_EQ(e.INDIR, 0u);
  EXPECT_EQ(e.OPENSDIR, 0u);
  EXPECT_FALSE(e.ISDIR);
  EXPECT_TRUE(e.ACTIVE);
  EXPECT_FALSE(e.WRITTEN);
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
    std::uint32_t want_board, want_kind;
  };
  const Case cases[] = {
      {"own path and a board", "msgbase/jam/linux", 17, 0, kHudson, true, "msgbase/jam/linux", 0,
       1},
      {"hudson board", "", 12, 3, kHudson, true, kHudson, 12, 3},
      {"hudson board, empty hudson path", "", 12, 0, "", true, "", 12, 0},
      {"blank path is no path", " \t ", 5, 0, kHudson, true, kHudson, 5, 0},
      {"no message base", "", 0, 2, kHudson, false, "", 0, 0},
      {"blank path, no board", "   ", 0, 0, kHudson, false, "", 0, 0},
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
  const Case cases[] = {{false, {}, 'A', 0, 1, 1, 1},
                        {true, {}, 'Z', 31, 0, 26, 32},
                        {false, 0u, 'A', 65535, 1, 1, 65536},
                        {false, 6u, 'A', 2, 1, 4, 3}};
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
    EXPECT_EQ(r.areas[0].GROUPNO, fmail::GroupRef(c.groupno));
    EXPECT_EQ(r.areas[0].AKANO, c.akano);
  }
}

TEST(FmailArReader, GroupMaskPastZIsReportedAndTheAreaStillEntered) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(4);
  ar.areas[1].group_mask = 1u << 26;  // group 27
  ar.areas[2].group_mask = 3u << 24;  // bits 24 and 25: 27 as well
  ar.areas[3].group_mask = 1u << 31;
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.reads_and_areas(),
            (std::vector<std::string>{
                "- Reading 4146 bytes from file", found("AREA1"),
                "? Invalid group mask for area AREA2, no group assigned", found("AREA2"),
                "? Invalid group mask for area AREA3, no group assigned", found("AREA3"),
                "? Invalid group mask for area AREA4, no group assigned", found("AREA4"),
                "- Closing FMail area-configuration file FM\\FMAIL.AR"}));
  ASSERT_EQ(r.areas.size(), 4u);
  EXPECT_EQ(r.areas[1].GROUPNO, fmail::GroupRef(27));
  EXPECT_EQ(r.areas[3].GROUPNO, fmail::GroupRef(32));
}

TEST(FmailArReader, RecordCountLargerThanTheFileReadsTheMissingRecordsAsEmpty) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(7);
  ar.stated_record_count = 10;
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.tags(), numbered_tags(1, 7));
  EXPECT_EQ(r.lines().back(), "- Closing FMail area-configuration file FM\\FMAIL.AR");
}

TEST(FmailArReader, RecordCutShortByTheEndOfTheFileIsSkippedWithAWarning) {
  // A record whose fields do not all lie in the file would arrive with security levels of 0.
  // Its fields end at byte 827 of a 1.2x record and at byte 315 of a later one.
  struct Case {
    const char* name;
    std::uint16_t links;
    std::size_t kept;  // bytes of the third record left in the file
    bool entered;
  };
  const Case cases[] = {
      {"1.2x, one field byte missing", 0, 827, false},
      {"1.2x, all fields present", 0, 828, true},
      {"1.2x, only the signature", 0, 1, false},
      {"later, one field byte missing", 100, 315, false},
      {"later, all fields present, no export links", 100, 316, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    FmailAreaFile ar = numbered_areas(3);
    ar.record_size.reset();
    ar.export_links = c.links;
    ar.stated_record_count = 5;  // records 4 and 5 lie wholly past the end
    for (FmailArea& a : ar.areas) a.options.security[0].level = 100;
    std::string bytes = ar.bytes();
    bytes.resize(50 + 2 * ar.written_record_size() + c.kept);
    r.fake.fs.put(kAr, bytes);
    ASSERT_EQ(r.read(), 0);
    std::vector<std::string> want = {
        "- Reading " + std::to_string(bytes.size()) + " bytes from file", found("AREA1"),
        found("AREA2")};
    want.push_back(c.entered ? found("AREA3") : "? Incomplete area record 3, skipped");
    want.push_back("- Closing FMail area-configuration file FM\\FMAIL.AR");
    EXPECT_EQ(r.reads_and_areas(), want);
    for (const fmail::AreaEntry& e : r.areas) EXPECT_EQ(e.SECURITY1, 100u) << e.TAG;
  }
}

TEST(FmailArReader, RecordsCutShortAreCountedFromOneAfterRefills) {
  // 40 records of 1,024 bytes, the file ending 500 bytes into record 39: the refill reads the
  // rest, and records 39 and 40 are told apart (cut short, wholly past the end).
  ArRun r;
  FmailAreaFile ar = numbered_areas(40);
  std::string bytes = ar.bytes();
  bytes.resize(50 + 38 * 1024 + 500);
  r.fake.fs.put(kAr, bytes);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.tags(), numbered_tags(1, 38));
  const auto& lines = r.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "? Incomplete area record 39, skipped"), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("? Incomplete"); }),
            1);
}

TEST(FmailArReader, RecordSizeZeroReadsTheFirstRecordAgainAndAgain) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(2);
  ar.stated_record_count = 3;
  ar.stated_record_size = 0;
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.tags(), (std::vector<std::string>{"AREA1", "AREA1", "AREA1"}));
}

TEST(FmailArReader, HeaderSizeFieldDoesNotMoveTheFirstRecord) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(2);
  ar.header_size = 999;
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.lines()[6], "- Config header-size: 999");
  EXPECT_EQ(r.tags(), numbered_tags(1, 2));
}

TEST(FmailArReader, IdentificationIsShownWithoutCtrlZ) {
  struct Case {
    std::string id, shown;
  };
  const Case cases[] = {{"\x1A"
                         "FMail\x1A Area\x1A\x1A",
                         "FMail Area"},
                        {std::string(32, 'X'), std::string(32, 'X')},
                        {std::string(31, 'Y') + "\x1A", std::string(31, 'Y')},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ArRun r;
    FmailAreaFile ar = numbered_areas(1);
    ar.id_text = c.id;
    r.put(ar);
    ASSERT_EQ(r.read(), 0);
    EXPECT_EQ(r.lines()[3], "- Config-ID string: " + c.shown);
  }
}

TEST(FmailArReader, EmptyFileGivesAnEmptyHeaderAndNoAreas) {
  ArRun r;
  r.fake.fs.put(kAr, "");
  ASSERT_EQ(r.read(), 0);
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
      "- Closing FMail area-configuration file FM\\FMAIL.AR",
  };
  EXPECT_EQ(r.lines(), want);
  EXPECT_TRUE(r.areas.empty());
}

TEST(FmailArReader, RefillsTheBufferBeforeTheFirstIncompleteRecord) {
  // 40 records of 1,024 bytes: the first read takes 32,000 bytes; record 32 (at 31,794) is the
  // first that does not fit, so its start and the 9,010 bytes left are read before it.
  ArRun r;
  r.put(numbered_areas(40));
  ASSERT_EQ(r.read(), 0);
  std::vector<std::string> want = {"- Reading 32000 bytes from file"};
  for (int k = 1; k <= 40; ++k) {
    if (k == 32) want.push_back("- Reading 9010 bytes from file");
    want.push_back(found("AREA" + std::to_string(k)));
  }
  want.push_back("- Closing FMail area-configuration file FM\\FMAIL.AR");
  EXPECT_EQ(r.reads_and_areas(), want);
  EXPECT_EQ(r.tags(), numbered_tags(1, 40));
}

TEST(FmailArReader, RecordEndingAtTheBufferEndIsRefilledOnlyWhenBytesRemain) {
  // 30 records of 1,065 bytes end exactly at byte 32,000 of the file.
  for (const int count : {30, 31}) {
    SCOPED_TRACE(count);
    ArRun r;
    r.put(numbered_areas(count, 1065));
    ASSERT_EQ(r.read(), 0);
    std::vector<std::string> want = {"- Reading 32000 bytes from file"};
    for (int k = 1; k <= count; ++k) {
      if (k == 30 && count == 31) want.push_back("- Reading 1065 bytes from file");
      want.push_back(found("AREA" + std::to_string(k)));
    }
    want.push_back("- Closing FMail area-configuration file FM\\FMAIL.AR");
    EXPECT_EQ(r.reads_and_areas(), want);
    EXPECT_EQ(r.tags(), numbered_tags(1, count));
  }
}

TEST(FmailArReader, RecordsLargerThanTheBufferAreReadFromTheirOwnOffsets) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(3, 40000);
  r.put(ar);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(
      r.reads_and_areas(),
      (std::vector<std::string>{"- Reading 32000 bytes from file", "- Reading 50 bytes from file",
                                found("AREA1"), "- Reading 32000 bytes from file", found("AREA2"),
                                "- Reading 32000 bytes from file", found("AREA3"),
                                "- Closing FMail area-configuration file FM\\FMAIL.AR"}));
  EXPECT_EQ(r.tags(), numbered_tags(1, 3));
}

TEST(FmailArReader, LargeRecordsPastTheEndOfTheFileGiveNoEntries) {
  ArRun r;
  FmailAreaFile ar = numbered_areas(2, 65535);
  ar.stated_record_count = 5;
  std::string bytes = ar.bytes();
  bytes.resize(50 + 65535 + 1000);  // the second record ends after its first 1,000 bytes
  r.fake.fs.put(kAr, bytes);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.tags(), numbered_tags(1, 2));
}

TEST(FmailArReader, RecordShorterThanItsFieldsReadsTheBytesThatFollowItInTheFile) {
  // With 200-byte records the later fields of a record lie in the records after it. They must
  // come from the file, whether or not the buffer happens to end within them: each record reads
  // as it does when it is the only record of a file that starts with its bytes. The last four
  // records (from 297 on) have fields past the end of the file and are skipped.
  FmailAreaFile ar = numbered_areas(300, 200);
  for (std::size_t k = 0; k < ar.areas.size(); ++k) {
    ar.areas[k].origin = "Origin line of area number " + std::to_string(k + 1);
    ar.areas[k].qwk_name = "Q" + std::to_string(k + 1);
  }
  const std::string bytes = ar.bytes();
  ArRun all;
  all.fake.fs.put(kAr, bytes);
  ASSERT_EQ(all.read(), 0);
  ASSERT_EQ(all.areas.size(), 296u);
  EXPECT_EQ(all.lines()[all.lines().size() - 5], "? Incomplete area record 297, skipped");
  EXPECT_EQ(all.lines()[all.lines().size() - 2], "? Incomplete area record 300, skipped");

  for (std::size_t k = 0; k < 300; ++k) {
    SCOPED_TRACE(k + 1);
    FmailAreaFile one;
    one.record_size = 200;
    std::string alone = one.bytes() + bytes.substr(50 + 200 * k, 900);
    alone[46] = 1;  // one record
    ArRun r;
    r.fake.fs.put(kAr, alone);
    ASSERT_EQ(r.read(), 0);
    if (k >= 296) {
      EXPECT_TRUE(r.areas.empty());
      continue;
    }
    ASSERT_EQ(r.areas.size(), 1u);
    EXPECT_EQ(fields(all.areas[k]), fields(r.areas[0]));
  }
}

TEST(FmailArReader, EveryFailureIsReportedAndEndsTheStage) {
  const std::string closing = "- Closing FMail area configuration FM\\FMAIL.AR";
  struct Case {
    const char* name;
    bool present, fail_open;
    std::optional<std::size_t> readable;
    std::vector<std::string> want;  // from the first line that differs from a normal run
  };
  const Case cases[] = {
      {"missing", false, false, {}, {"? Cannot find FMail area-configuration FM\\FMAIL.AR"}},
      {"cannot open",
       true,
       true,
       {},
       {"- Opening FMail area-configuration FM\\FMAIL.AR",
        "? Cannot open FMail area-configuration FM\\FMAIL.AR"}},
      {"first read short",
       true,
       false,
       31999,
       {"- Opening FMail area-configuration FM\\FMAIL.AR",
        "+ FMail area-configuration FM\\FMAIL.AR opened, file size is 41010",
        "- Reading 32000 bytes from file", "? Error while reading", closing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArRun r;
    if (c.present) r.put(numbered_areas(40));
    if (c.fail_open) r.fake.fs.fail_open(kAr);
    if (c.readable) r.fake.fs.cut_reads_after(kAr, *c.readable);
    EXPECT_EQ(r.read(), 5);
    EXPECT_EQ(r.lines(), c.want);
    EXPECT_TRUE(r.areas.empty());
  }
}

TEST(FmailArReader, FailedRefillKeepsTheAreasReadSoFarAndClosesTheFile) {
  ArRun r;
  r.put(numbered_areas(40));
  r.fake.fs.cut_reads_after(kAr, 32000 + 9000);
  EXPECT_EQ(r.read(), 5);
  std::vector<std::string> want = {"- Reading 32000 bytes from file"};
  for (int k = 1; k <= 31; ++k) want.push_back(found("AREA" + std::to_string(k)));
  want.push_back("- Reading 9010 bytes from file");
  want.push_back("? Error while reading");
  want.push_back("- Closing FMail area configuration FM\\FMAIL.AR");
  EXPECT_EQ(r.reads_and_areas(), want);
  EXPECT_EQ(r.areas.size(), 31u);
}

}  // namespace
