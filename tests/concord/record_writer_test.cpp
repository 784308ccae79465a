#include "concord/record_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "concord/mareas_reader.h"
#include "report/trace.h"
#include "support/run_fixture.h"

namespace {

using concord::MareasRecord;
using support::PlainRun;

// WRITECONAR takes the open file and this path separately; the path is what its messages show.
const std::string kPath = "C:\\CONCORD\\MAREAS.DAT";

// Strings that show their origin: E3 can come only from echo group 3 and N4 only from net group 4,
// whose AKA number is one less.
config::GroupTables tables() {
  config::GroupTables g;
  for (int i = 1; i <= 26; ++i) {
    g.echo_group(i) = {"Echo " + std::to_string(i), "E" + std::to_string(i)};
  }
  for (int i = 1; i <= 32; ++i) {
    g.net_group(i) = {"Netmail AKA " + std::to_string(i - 1), "N" + std::to_string(i)};
  }
  return g;
}

// An FMail area with a distinct value in every field, so a field written at the wrong place or
// from the wrong source shows up.
area::AreaEntry fmail_area() {
  area::AreaEntry e;
  e.TAG = "FIDO.SYSOP";
  e.COMMENT = "Sysops of the zone";
  e.QWKDESC = "SYSOP";
  e.GROUPNO = 3;
  e.security[0].level = 10;
  e.security[1].level = 20;
  e.security[2].level = 30;
  e.security[0].flags_on = 0x01020304;
  e.security[0].flags_off = 0x10203040;
  e.security[1].flags_on = 0x05060708;
  e.security[1].flags_off = 0x50607080;
  e.security[2].flags_on = 0x090A0B0C;
  e.security[2].flags_off = 0x90A0B0C0;
  e.BLOCKBYTE = 7;
  e.TYPE = 1;
  e.BASEPATH = "D:\\MSGS\\SYSOP";
  e.BASEKIND = 1;
  e.BOARD = 0;
  e.MAPPEDBYTE = 2;
  e.ATTRIBUTES = 33 | 2 | 2048;
  e.COPIEDBYTE = 9;
  e.ORIGIN = "The far side";
  e.BITCLASS = 3;
  e.VALUEA = 1000;
  e.VALUEB = 2000;
  e.VALUEC = 3000;
  e.AKANO = 2;
  e.INDIR = 5;
  return e;
}

MareasRecord record_of(const area::AreaEntry& e, const config::Settings& s = {}) {
  return concord::parse_record(concord::build_record(e, s, tables()));
}

TEST(RecordWriter, FmailAreaLandsFieldByField) {
  const MareasRecord r = record_of(fmail_area());
  EXPECT_TRUE(concord::layout_faults(r).empty());
  EXPECT_EQ(r.magic, 84089502u);
  EXPECT_EQ(r.flags, 33u | 2 | 2048);
  EXPECT_EQ(r.BASEKIND, 1u);
  EXPECT_EQ(r.BASEPATH.text, "D:\\MSGS\\SYSOP");
  EXPECT_EQ(r.name.text, "Sysops of the zone");
  EXPECT_EQ(r.QWKDESC.text, "SYSOP");
  EXPECT_EQ(r.group.text, "E3");
  EXPECT_EQ(r.spare_text.length, 0);
  EXPECT_EQ(r.BOARD, 0u);
  EXPECT_EQ(r.TYPE, 1u);
  EXPECT_EQ(r.COPIEDBYTE, 9u);
  EXPECT_EQ(r.MAPPEDBYTE, 2u);
  EXPECT_EQ(r.BITCLASS, 3u);
  const concord::MareasSecurityBlock want[] = {{0, 7, 10, 0x01020304, 0, 0x10203040, 0},
                                               {0, 7, 20, 0x05060708, 0, 0x50607080, 0},
                                               {0, 7, 30, 0x090A0B0C, 0, 0x90A0B0C0, 0}};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.blocks[i], want[i]) << "block " << i + 1;
  EXPECT_EQ(r.VALUEA, 1000u);
  EXPECT_EQ(r.VALUEB, 2000u);
  EXPECT_EQ(r.VALUEC, 3000u);
  EXPECT_EQ(r.INDIR, 5u);
  EXPECT_EQ(r.AKANO, 2u);
  EXPECT_EQ(r.ORIGIN.text, "The far side");
  EXPECT_EQ(r.constant_336, 1439u);
  EXPECT_EQ(r.OPENSDIR, 0u);
  EXPECT_EQ(r.TAG.text, "FIDO.SYSOP");
}

// A record written out by hand, offset by offset, as literal bytes: never through the layout
// the writer takes its positions from. Every byte is set, or it shows as EE.
struct Golden {
  std::string bytes = std::string(405, '\xEE');

  void at(std::size_t offset, std::initializer_list<int> values) {
    for (const int b : values) bytes[offset++] = static_cast<char>(b);
  }
  void text(std::size_t offset, std::size_t width, const std::string& s) {
    bytes[offset] = static_cast<char>(s.size());
    bytes.replace(offset + 1, width, s + std::string(width - s.size(), ' '));
  }
  // A security block: two zeros, the block byte, the level, the first flag set, six zeros, the
  // second flag set, six zeros.
  void block(std::size_t offset, int block_byte, std::initializer_list<int> level,
             std::initializer_list<int> on, std::initializer_list<int> off) {
    at(offset, {0, 0, block_byte});
    at(offset + 3, level);
    at(offset + 5, on);
    at(offset + 9, {0, 0, 0, 0, 0, 0});
    at(offset + 15, off);
    at(offset + 19, {0, 0, 0, 0, 0, 0});
  }
};

// The record written out by hand, with a value of its own in every field (and multi-byte
// integers whose bytes differ), so that one field at a wrong offset, of a wrong width or in a
// wrong byte order shows, also where the writer and the reader would agree on it.
TEST(RecordWriter, AnAreaRecordIsByteForByteTheOneWrittenOutByHand) {
  area::AreaEntry e = fmail_area();
  e.BASEKIND = 4;
  e.BOARD = 17;
  e.TYPE = 6;
  e.INDIR = 0x0A0B;
  e.OPENSDIR = 0x0C0D;

  Golden g;
  g.at(0, {0x9E, 0x1A, 0x03, 0x05});
  g.at(4, {0x23, 0x08, 0x00, 0x00});  // 33 | 2 | 2048
  g.at(8, {4});
  g.text(9, 79, "D:\\MSGS\\SYSOP");
  g.text(89, 60, "Sysops of the zone");
  g.text(150, 12, "SYSOP");
  g.text(163, 3, "E3");
  g.text(167, 15, "");
  g.at(183, {17, 6, 9, 2, 3});  // BOARD, TYPE, COPIEDBYTE, MAPPEDBYTE, BITCLASS
  g.block(188, 7, {10, 0}, {0x04, 0x03, 0x02, 0x01}, {0x40, 0x30, 0x20, 0x10});
  g.block(213, 7, {20, 0}, {0x08, 0x07, 0x06, 0x05}, {0x80, 0x70, 0x60, 0x50});
  g.block(238, 7, {30, 0}, {0x0C, 0x0B, 0x0A, 0x09}, {0xC0, 0xB0, 0xA0, 0x90});
  g.at(263, {0xE8, 0x03, 0xD0, 0x07, 0xB8, 0x0B});  // VALUEA 1000, VALUEB 2000, VALUEC 3000
  g.at(269, {0x0B, 0x0A, 2, 0});                    // INDIR, AKANO, a zero byte
  g.text(273, 60, "The far side");
  g.at(334, {0, 0, 0x9F, 0x05, 0x0D, 0x0C, 0, 0, 0, 0});  // 0, 1439, OPENSDIR, four zeros
  g.text(344, 60, "FIDO.SYSOP");
  const std::string& want = g.bytes;

  EXPECT_EQ(concord::build_record(e, {}, tables()), want);
  const MareasRecord r = concord::parse_record(want);
  EXPECT_EQ(r.BASEKIND, 4u);
  EXPECT_EQ(r.BOARD, 17u);
  EXPECT_EQ(r.TYPE, 6u);
  EXPECT_EQ(r.INDIR, 0x0A0Bu);
  EXPECT_EQ(r.OPENSDIR, 0x0C0Du);
  EXPECT_EQ(r.blocks[1].FLAGSOFF, 0x50607080u);
  EXPECT_EQ(r.TAG.text, "FIDO.SYSOP");
  EXPECT_TRUE(concord::layout_faults(r).empty());
}

// One golden record per kind of record the tool writes besides an area with its own path
// (above). Each kind keeps what makes it that kind (where its group string comes from, ISDIR,
// ACTIVE) and has a distinct non-zero value in every field.
TEST(RecordWriter, EveryKindOfRecordIsByteForByteTheOneWrittenOutByHand) {
  struct Case {
    const char* kind;
    area::GroupRef groupno;
    std::optional<std::string> cgroup;
    bool is_dir, active;
    std::uint32_t attributes, base_kind, board, type, akano;
    std::string tag, comment, qwk, path, origin;
    // What the record holds where the writer works the entry's values out.
    std::initializer_list<int> flags;
    std::string group;
  };
  const Case cases[] = {
      // As the FMAIL.AR reader makes an area on a Hudson board.
      {.kind = "hudson area",
       .groupno = 5,
       .cgroup = std::nullopt,
       .is_dir = false,
       .active = true,
       .attributes = 33 | 16 | 128,
       .base_kind = 3,
       .board = 0x2A,
       .type = 1,
       .akano = 3,
       .tag = "HUDSON.AREA",
       .comment = "An area on a board",
       .qwk = "HUDSONQWK",
       .path = "C:\\FMAIL\\MSGBASE\\",
       .origin = "Hudson origin",
       .flags = {0xB1, 0, 0, 0},
       .group = "E5"},
      // As the FMAIL.CFG reader makes the board of AKA 6: the net group of its AKA.
      {.kind = "netmail board",
       .groupno = 0,
       .cgroup = std::nullopt,
       .is_dir = false,
       .active = true,
       .attributes = 33 | 4,
       .base_kind = 5,
       .board = 0x2B,
       .type = 2,
       .akano = 7,
       .tag = "NETMAIL.AKA6",
       .comment = "Netmail of AKA 6",
       .qwk = "NETQWK",
       .path = "D:\\HUDSON\\",
       .origin = "Netmail origin",
       .flags = {0x25, 0, 0, 0},
       .group = "N7"},
      // As the planning makes a group's directory: its own group string comes first.
      {.kind = "directory",
       .groupno = 4,
       .cgroup = "DIR",
       .is_dir = true,
       .active = true,
       .attributes = 0x21,
       .base_kind = 6,
       .board = 0x2C,
       .type = 7,
       .akano = 8,
       .tag = "FidoNet echoes",
       .comment = "Directory name",
       .qwk = "DIRQWK",
       .path = "E:\\DIR",
       .origin = "Directory origin",
       .flags = {0x21, 0x02, 0, 0},
       .group = "DIR"},
      // As the planning makes the parent record inside a directory.
      {.kind = "parent",
       .groupno = 6,
       .cgroup = "..",
       .is_dir = true,
       .active = true,
       .attributes = 0x0800 | 0x21,
       .base_kind = 9,
       .board = 0x2D,
       .type = 8,
       .akano = 10,
       .tag = "..",
       .comment = "Back to the top",
       .qwk = "UPQWK",
       .path = "F:\\UP",
       .origin = "Parent origin",
       .flags = {0x21, 0x0A, 0, 0},
       .group = ".."},
      // As the conversion pass fills a board: an inactive directory, the empty group string.
      {.kind = "filler",
       .groupno = 2,
       .cgroup = "",
       .is_dir = true,
       .active = false,
       .attributes = 0x8A1,
       .base_kind = 12,
       .board = 0x2E,
       .type = 11,
       .akano = 13,
       .tag = "No area defined for board 900",
       .comment = "Filler comment",
       .qwk = "FILLQWK",
       .path = "G:\\FILL",
       .origin = "Filler origin",
       .flags = {0xA0, 0x0A, 0, 0},
       .group = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    area::AreaEntry e;
    e.GROUPNO = c.groupno;
    e.CGROUP = c.cgroup;
    e.ISDIR = c.is_dir;
    e.ACTIVE = c.active;
    e.ATTRIBUTES = c.attributes;
    e.BASEKIND = c.base_kind;
    e.BOARD = c.board;
    e.TYPE = c.type;
    e.AKANO = c.akano;
    e.TAG = c.tag;
    e.COMMENT = c.comment;
    e.QWKDESC = c.qwk;
    e.BASEPATH = c.path;
    e.ORIGIN = c.origin;
    e.COPIEDBYTE = 0x31;
    e.MAPPEDBYTE = 0x32;
    e.BITCLASS = 0x33;
    e.BLOCKBYTE = 0x34;
    e.security[0] = {0x0141, 0x11121314, 0x15161718};
    e.security[1] = {0x0242, 0x21222324, 0x25262728};
    e.security[2] = {0x0343, 0x31323334, 0x35363738};
    e.VALUEA = 0x0451;
    e.VALUEB = 0x0452;
    e.VALUEC = 0x0453;
    e.INDIR = 0x0561;
    e.OPENSDIR = 0x0671;

    Golden g;
    g.at(0, {0x9E, 0x1A, 0x03, 0x05});
    g.at(4, c.flags);
    g.at(8, {static_cast<int>(c.base_kind)});
    g.text(9, 79, c.path);
    g.text(89, 60, c.comment);
    g.text(150, 12, c.qwk);
    g.text(163, 3, c.group);
    g.text(167, 15, "");
    // BOARD, TYPE, COPIEDBYTE, MAPPEDBYTE, BITCLASS
    g.at(183, {static_cast<int>(c.board), static_cast<int>(c.type), 0x31, 0x32, 0x33});
    g.block(188, 0x34, {0x41, 0x01}, {0x14, 0x13, 0x12, 0x11}, {0x18, 0x17, 0x16, 0x15});
    g.block(213, 0x34, {0x42, 0x02}, {0x24, 0x23, 0x22, 0x21}, {0x28, 0x27, 0x26, 0x25});
    g.block(238, 0x34, {0x43, 0x03}, {0x34, 0x33, 0x32, 0x31}, {0x38, 0x37, 0x36, 0x35});
    g.at(263, {0x51, 0x04, 0x52, 0x04, 0x53, 0x04});        // VALUEA, VALUEB, VALUEC
    g.at(269, {0x61, 0x05, static_cast<int>(c.akano), 0});  // INDIR, AKANO, a zero byte
    g.text(273, 60, c.origin);
    g.at(334, {0, 0, 0x9F, 0x05, 0x71, 0x06, 0, 0, 0, 0});  // 0, 1439, OPENSDIR, four zeros
    g.text(344, 60, c.tag);
    ASSERT_EQ(g.bytes.find('\xEE'), std::string::npos) << "a byte of the golden left unset";

    EXPECT_EQ(concord::build_record(e, {}, tables()), g.bytes);
  }
}

TEST(RecordWriter, NetmailBoardTakesTheNetGroupOfItsAka) {
  area::AreaEntry e;  // as the FMAIL.CFG reader makes a board of AKA 3
  e.TAG = e.COMMENT = "Netmail 3";
  e.GROUPNO = 0;
  e.AKANO = 4;
  e.TYPE = 2;
  e.BASEPATH = "D:\\HUDSON\\";
  e.BOARD = 12;
  e.ATTRIBUTES = 33;
  const MareasRecord r = record_of(e);
  EXPECT_EQ(r.group.text, "N4");
  EXPECT_EQ(r.AKANO, 4u);
  EXPECT_EQ(r.TYPE, 2u);
  EXPECT_EQ(r.BOARD, 12u);
  EXPECT_EQ(r.BASEKIND, 0u);
  EXPECT_EQ(r.BASEPATH.text, "D:\\HUDSON\\");
  EXPECT_EQ(r.flags, 33u);
  EXPECT_TRUE(concord::layout_faults(r).empty());
}

TEST(RecordWriter, GroupStringComesFromTheTextOrTheTables) {
  struct Case {
    area::GroupRef groupno;
    std::uint32_t akano;
    std::string want;
  };
  const Case cases[] = {
      {std::string("DIR"), 1, "DIR"},
      {std::string(".."), 0, ".."},
      {std::string(""), 0, ""},
      {std::string("ABCD"), 0, "ABC"},
      {0, 1, "N1"},
      {0, 32, "N32"},
      {1, 7, "E1"},
      {26, 7, "E26"},
      {27, 7, ""} /* mask past Z */,
  };
  for (const Case& c : cases) {
    area::AreaEntry e;
    e.GROUPNO = c.groupno;
    e.AKANO = c.akano;
    SCOPED_TRACE(c.want);
    EXPECT_EQ(record_of(e).group.text, c.want);
  }
}

TEST(RecordWriter, ABuiltRecordsOwnGroupStringComesFirst) {
  area::AreaEntry e;
  e.GROUPNO = 1;  // would be echo group A
  e.AKANO = 1;
  e.CGROUP = "DIR";
  EXPECT_EQ(record_of(e).group.text, "DIR");
  e.CGROUP = "";  // a filler's empty string is a group string too
  EXPECT_EQ(record_of(e).group.text, "");
}

TEST(RecordWriter, FlagsAreSettledFromIsdirAndActive) {
  struct Case {
    std::uint32_t attributes;
    bool is_dir, active;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0x21, false, true, 0x21},   {0x221, false, true, 0x21}, {0x8A0, false, true, 0x8A1},
      {0, true, true, 0x201},      {0, true, false, 0x200},    {0x201, false, false, 0},
      {0x2B5, true, false, 0x2B4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attributes=" << c.attributes);
    PlainRun r;
    auto file = r.fake.fs.create(kPath);
    area::AreaEntry e;
    e.ATTRIBUTES = c.attributes;
    e.ISDIR = c.is_dir;
    e.ACTIVE = c.active;
    ASSERT_TRUE(concord::WRITECONAR(r.run, e, *file, kPath, {}, tables()));
    EXPECT_EQ(e.ATTRIBUTES, c.want);  // stored back into the entry
    EXPECT_EQ(concord::parse_file(*r.fake.fs.get(kPath)).at(0).flags, c.want);
  }
}

TEST(RecordWriter, AreaTagAsNameAndConvertOriginChooseTheTexts) {
  struct Case {
    bool tag_as_name, convert_origin;
    std::string comment;
    std::string name, origin;
  };
  const std::string sysops = "Sysops of the zone";
  const Case cases[] = {
      {false, true, sysops, sysops, "The far side"},
      {true, true, sysops, "FIDO.SYSOP", "The far side"},
      {false, false, sysops, sysops, ""},
      {true, false, sysops, "FIDO.SYSOP", ""},
      // A board without a description is named by its tag, as FMail's own exports name it.
      {false, true, "", "FIDO.SYSOP", "The far side"},
      {false, true, "   ", "FIDO.SYSOP", "The far side"},
      {true, true, "", "FIDO.SYSOP", "The far side"},
      {false, true, " x ", " x ", "The far side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.tag_as_name << c.convert_origin << "[" << c.comment << "]");
    config::Settings s;
    s.AREATAGASNAME = c.tag_as_name;
    s.CONVERTORIGIN = c.convert_origin;
    area::AreaEntry e = fmail_area();
    e.COMMENT = c.comment;
    const MareasRecord r = record_of(e, s);
    EXPECT_EQ(r.name.text, c.name);
    EXPECT_EQ(r.ORIGIN.text, c.origin);
    EXPECT_EQ(r.TAG.text, "FIDO.SYSOP");
    EXPECT_TRUE(concord::layout_faults(r).empty());
  }
}

TEST(RecordWriter, TextsLongerThanTheirFieldsAreCut) {
  area::AreaEntry e;
  e.TAG = std::string(70, 'T');
  e.COMMENT = std::string(61, 'C');
  e.QWKDESC = std::string(13, 'Q');
  e.BASEPATH = std::string(100, 'P');
  e.ORIGIN = std::string(75, 'O');
  const MareasRecord r = record_of(e);
  EXPECT_TRUE(concord::layout_faults(r).empty());
  EXPECT_EQ(r.TAG.length, 60);
  EXPECT_EQ(r.TAG.text, std::string(60, 'T'));
  EXPECT_EQ(r.name.text, std::string(60, 'C'));
  EXPECT_EQ(r.QWKDESC.text, std::string(12, 'Q'));
  EXPECT_EQ(r.BASEPATH.text, std::string(79, 'P'));
  EXPECT_EQ(r.ORIGIN.text, std::string(60, 'O'));
}

TEST(RecordWriter, IntegersTooLargeForTheirFieldsKeepTheirLowBytes) {
  area::AreaEntry e;
  e.BOARD = 300;
  e.BLOCKBYTE = 0x1FF;
  e.AKANO = 257;
  e.INDIR = 70000;
  e.security[0].level = 65537;
  const MareasRecord r = record_of(e);
  EXPECT_EQ(r.BOARD, 44u);
  for (const auto& block : r.blocks) EXPECT_EQ(block.BLOCKBYTE, 0xFFu);
  EXPECT_EQ(r.AKANO, 1u);
  EXPECT_EQ(r.INDIR, 70000u - 65536u);
  EXPECT_EQ(r.blocks[0].SECURITY, 1u);
  EXPECT_TRUE(concord::layout_faults(r).empty());  // nothing spilled into the next field
}

TEST(RecordWriter, WritesOneRecordAtTheFilePositionAndSaysSo) {
  PlainRun r;
  auto file = r.fake.fs.create(kPath);
  area::AreaEntry first = fmail_area();
  area::AreaEntry second = fmail_area();
  second.TAG = "SECOND";
  ASSERT_TRUE(concord::WRITECONAR(r.run, first, *file, kPath, {}, tables()));
  ASSERT_TRUE(concord::WRITECONAR(r.run, second, *file, kPath, {}, tables()));
  const std::vector<MareasRecord> records = concord::parse_file(*r.fake.fs.get(kPath));
  ASSERT_EQ(r.fake.fs.get(kPath)->size(), 2 * 405u);
  EXPECT_EQ(records[0].TAG.text, "FIDO.SYSOP");
  EXPECT_EQ(records[1].TAG.text, "SECOND");
  const std::vector<std::string> want(2, "- Writing 405 bytes to file C:\\CONCORD\\MAREAS.DAT");
  EXPECT_EQ(r.lines(), want);
}

TEST(RecordWriter, ShortWriteIsReportedAndLeavesWhatWasWritten) {
  PlainRun r;
  r.fake.fs.cut_writes_after(kPath, 405 + 100);
  auto file = r.fake.fs.create(kPath);
  area::AreaEntry e = fmail_area();
  ASSERT_TRUE(concord::WRITECONAR(r.run, e, *file, kPath, {}, tables()));
  EXPECT_FALSE(concord::WRITECONAR(r.run, e, *file, kPath, {}, tables()));
  const std::vector<std::string> want = {
      "- Writing 405 bytes to file C:\\CONCORD\\MAREAS.DAT",
      "- Writing 405 bytes to file C:\\CONCORD\\MAREAS.DAT",
      "! Error while writing to Concord area-configuration C:\\CONCORD\\MAREAS.DAT",
      "- Cause: " + platform::os_error_text(28),
  };
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(r.fake.fs.get(kPath)->size(), 505u);
}

// The error report quotes the routine that was running; a write that fails unexpectedly
// must find WRITECONAR on the chain.
TEST(RecordWriter, WriteHappensInsideTheWriteconarFrame) {
  struct ChainFile : platform::File {
    std::vector<report::FrameRecord> chain;
    platform::Result<std::size_t> read(std::span<std::uint8_t>) override { return std::size_t{0}; }
    platform::Status write(std::span<const std::uint8_t>) override {
      chain = report::current_chain();
      return {};
    }
    platform::Status seek(std::uint64_t) override { return {}; }
    platform::Result<std::uint64_t> size() override { return std::uint64_t{0}; }
    platform::Status flush() override { return {}; }
  } file;
  PlainRun r;
  area::AreaEntry e;
  ASSERT_TRUE(concord::WRITECONAR(r.run, e, file, kPath, {}, tables()));
  ASSERT_FALSE(file.chain.empty());
  EXPECT_EQ(file.chain.front().name, "WRITECONAR");
}

}  // namespace
