/*
 * Builds FMAIL.CFG images, runs read_fmail_cfg on them over a fake system and checks the exit
 * code, the area entries, the group tables and the exact lines shown. A test fills a FmailConfig,
 * stores it through CfgRun, may preset group names, and then reads; the results stay in the CfgRun
 * for the checks. Because the lines are compared as text and partly by index, a new or reworded
 * message in the reader needs a change here too. The last tests call the decoder directly, without
 * a file or a run.
 */
#include "fmail/fmail_cfg_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "area/area_list.h"
#include "fmail/area_rules.h"
#include "run/run.h"
#include "support/fake_system.h"
#include "support/fmail_builder.h"

namespace {

using support::FmailAka;
using support::FmailConfig;

// Must stay the directory that CfgRun::read passes plus the file name, since the faults and read
// counts below are also set and looked up under this path.
const std::string kCfg = "FM\\FMAIL.CFG";

// One run of the reader over a FMAIL.CFG in the directory "FM\".
struct CfgRun {
  support::FakeSystem fake;
  config::GroupTables groups;
  area::AreaList areas;
  // Starts with a value no configuration here holds, so a reader that never sets the path can be
  // told from one that sets it to an empty string.
  std::string hudson_path = "(unset)";

  CfgRun() { fake.terminal.plain_mode = true; }
  // Stores the bytes as they are at this call, so cfg must be complete by then; a later change to
  // it does not reach the file. The group tables may still be preset afterwards, as read() hands
  // them over by reference.
  void put(const FmailConfig& cfg) { fake.fs.put(kCfg, cfg.bytes()); }
  // Returns the exit code, 0 for a finished stage and 5 for a failed one in the tests below. Each
  // call makes a new Run, but groups, areas and hudson_path belong to the CfgRun, so the tests
  // take a fresh one for each case.
  int read() {
    run::Run run(fake.sys);
    return report::exit_code(
        fmail::read_fmail_cfg(run, run.inputs(), "FM\\", groups, areas, hudson_path));
  }
  const std::vector<std::string>& lines() const { return fake.terminal.lines; }
};

// Net, node and point are fixed because the tests only vary what decides about an entry. Zone 0
// makes the AKA undefined and board 0 leaves it without a netmail board.
FmailAka aka(std::uint16_t zone, std::uint16_t board, std::string name) {
  FmailAka a;
  a.address = {zone, 280, 1, 0};
  a.netmail_board = board;
  a.board_name = std::move(name);
  return a;
}

TEST(FmailCfgReader, ReportsEveryStepOfARealConfiguration) {
  CfgRun r;
  FmailConfig cfg;
  cfg.akas = {aka(2, 1, "Netmail 2:280/1"), aka(0, 7, "Unused AKA"), aka(21, 3, "Netmail 21:1/2")};
  cfg.group_names[0] = "FidoNet echoes";
  cfg.group_names[25] = "Local areas";
  r.put(cfg);
  // Echo groups are numbered from 1, so 2 is group B. The configuration has no name for B, and the
  // line for it must show this preset pair.
  r.groups.echo_group(2) = {"Sysop chat", "CHT"};

  ASSERT_EQ(r.read(), 0);

  std::vector<std::string> want = {
      "+ Opening FMail-configuration file FM\\FMAIL.CFG",
      "- FMail configuration opened, file size is 18432",
      "- Reading 18432 bytes from file FM\\FMAIL.CFG",
      "- Config version major: 0",
      "- Config version minor: 94",
      "- Config creation timestamp: 0xD62CBB3B",
      "- Hudson message base path: C:\\FMAIL\\MSGBASE\\",
      "+ Reading netmail boards",
      "+ Found area Netmail 2:280/1 (Netmail 2:280/1)",
      "+ Found area Netmail 21:1/2 (Netmail 21:1/2)",
      "+ Reading group information",
      "+ Found group A: <A> FidoNet echoes",
      "+ Found group B: <CHT> Sysop chat",
  };
  // Groups C to Y have neither a preset nor a stored name, yet each still gets its line, with its
  // own letter as the short name.
  for (char letter = 'C'; letter <= 'Y'; ++letter) {
    want.push_back(std::string("+ Found group ") + letter + ": <" + letter + "> <Not defined>");
  }
  want.push_back("+ Found group Z: <Z> Local areas");
  want.push_back("- Closing FMail-configuration file FM\\FMAIL.CFG");
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(r.hudson_path, "C:\\FMAIL\\MSGBASE\\");
  ASSERT_EQ(r.areas.size(), 2u);
  // AKANO is the place of the AKA in the configuration counted from 1, not the number of the
  // entry. The undefined second AKA gives no entry but keeps its place, so the second entry has 3.
  EXPECT_EQ(r.areas[0].AKANO, 1u);
  EXPECT_EQ(r.areas[1].AKANO, 3u);
}

TEST(FmailCfgReader, NetmailEntryTakesEveryFieldOfItsAka) {
  CfgRun r;
  FmailConfig cfg;
  cfg.hudson_path = "D:\\HMB\\";
  // The first two AKAs keep the builder's defaults and give no entry, so the only area must come
  // from the third.
  cfg.akas.resize(3);
  FmailAka& a = cfg.akas[2];
  a = aka(2, 42, "Netmail of the third AKA");
  a.qwk_name = "NETMAIL3";
  a.options.option_byte = 64 + 8 + 32;  // attribute 2, bit class 1
  a.options.option_word = 90;           // 2048, 4, 16 and 128
  a.options.three_way = 1;
  a.options.copied_byte = 0xC3;
  // 517 does not fit in 8 bits, so the check on BLOCKBYTE fails if the value is narrowed to a byte
  // on the way.
  a.options.block_byte = 517;
  a.options.value_a = 11;
  a.options.value_b = 22;
  // The greatest 16-bit value, which would come out changed if the field were read as signed.
  a.options.value_c = 65535;
  a.options.security = {{{10, 0x1, 0x3}, {20, 0x10, 0x30}, {30, 0x100, 0x300}}};
  r.put(cfg);

  ASSERT_EQ(r.read(), 0);
  ASSERT_EQ(r.areas.size(), 1u);
  const area::AreaEntry& e = r.areas[0];
  EXPECT_EQ(e.TAG, "Netmail of the third AKA");
  EXPECT_EQ(e.COMMENT, "Netmail of the third AKA");
  EXPECT_EQ(e.QWKDESC, "NETMAIL3");
  EXPECT_EQ(e.GROUPNO, area::GroupRef(0));
  // Each second flag set without the bits of the first.
  const std::array<area::SecurityBlock, 3> security = {
      {{10, 0x1, 0x2}, {20, 0x10, 0x20}, {30, 0x100, 0x200}}};
  EXPECT_EQ(e.security, security);
  EXPECT_EQ(e.BLOCKBYTE, 517u);
  EXPECT_EQ(e.TYPE, 2u);
  // A netmail entry has no path of its own and takes the Hudson path of the configuration.
  EXPECT_EQ(e.BASEPATH, "D:\\HMB\\");
  EXPECT_EQ(e.BASEKIND, 0u);
  EXPECT_EQ(e.BOARD, 42u);
  EXPECT_EQ(e.MAPPEDBYTE, 0u);
  // The sum is 2231: a fixed 33, the 2 from the option byte and the four values from the option
  // word, whose 90 has exactly four bits set (64, 16, 8 and 2).
  EXPECT_EQ(e.ATTRIBUTES, 33u + 2 + 2048 + 4 + 16 + 128);
  EXPECT_EQ(e.COPIEDBYTE, 0xC3u);
  EXPECT_EQ(e.ORIGIN, "");
  EXPECT_EQ(e.BITCLASS, 1u);
  EXPECT_EQ(e.VALUEA, 11u);
  EXPECT_EQ(e.VALUEB, 22u);
  EXPECT_EQ(e.VALUEC, 65535u);
  EXPECT_EQ(e.AKANO, 3u);
  EXPECT_EQ(e.INDIR, 0u);
  EXPECT_EQ(e.OPENSDIR, 0u);
  EXPECT_FALSE(e.ISDIR);
  EXPECT_TRUE(e.ACTIVE);
}

// The rule is off & ~on. With on = 0x0F and off = 0xFF the low four bits go and 0xF0 stays. The
// other rows cover the top bit, two equal sets, which leave nothing, and an empty first set, which
// leaves the second whole.
TEST(FmailCfgReader, SecondFlagSetLosesTheBitsOfTheFirst) {
  struct Case {
    std::uint32_t on, off, want;
  };
  const Case cases[] = {{0x0000000F, 0x000000FF, 0x000000F0},
                        {0x80000000, 0xFFFFFFFF, 0x7FFFFFFF},
                        {0xFFFFFFFF, 0xFFFFFFFF, 0},
                        {0, 0x12345678, 0x12345678}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "on=" << c.on << " off=" << c.off);
    CfgRun r;
    FmailConfig cfg;
    cfg.akas = {aka(2, 1, "Netmail")};
    // All three blocks get the same values, so a conversion that leaves out one of them fails the
    // checks on flags_off.
    for (auto& block : cfg.akas[0].options.security) block = {100, c.on, c.off};
    r.put(cfg);
    ASSERT_EQ(r.read(), 0);
    ASSERT_EQ(r.areas.size(), 1u);
    const area::AreaEntry& e = r.areas[0];
    EXPECT_EQ(e.security[0].flags_on, c.on);
    EXPECT_EQ(e.security[0].flags_off, c.want);
    EXPECT_EQ(e.security[1].flags_off, c.want);
    EXPECT_EQ(e.security[2].flags_off, c.want);
  }
}

// Both conditions are needed: the first AKA has a board but zone 0, the second a zone but board 0,
// the last neither. Only the third passes, and it keeps its number 3.
TEST(FmailCfgReader, NetmailBoardNeedsADefinedAkaAndABoardNumber) {
  CfgRun r;
  FmailConfig cfg;
  cfg.akas = {aka(0, 5, "Zone 0"), aka(2, 0, "Board 0"), aka(2, 9, "Real"), aka(0, 0, "")};
  r.put(cfg);
  ASSERT_EQ(r.read(), 0);
  ASSERT_EQ(r.areas.size(), 1u);
  EXPECT_EQ(r.areas[0].TAG, "Real");
  EXPECT_EQ(r.areas[0].AKANO, 3u);
}

// The net groups are completed for every AKA number from 1 to 32, whether or not the AKA is
// defined or has a board; the file here sets only three AKAs. The name decides: an entry with a
// usable name is left alone, any other is replaced whole, its short name included.
TEST(FmailCfgReader, CompletesTheNetGroupsOfAll32Akas) {
  CfgRun r;
  FmailConfig cfg;
  cfg.akas = {aka(0, 5, "Zone 0"), aka(2, 0, "Board 0"), aka(2, 9, "Real")};
  r.put(cfg);
  r.groups.net_group(3) = {"Fido netmail", "FNM"};  // named: kept whole
  r.groups.net_group(4) = {std::nullopt, "XYZ"};    // no name: replaced whole
  r.groups.net_group(5) = {" \t", "ABC"};           // blank name: replaced whole
  r.groups.net_group(6) = {"Only a name", std::nullopt};
  ASSERT_EQ(r.read(), 0);

  for (int akano = 1; akano <= 32; ++akano) {
    SCOPED_TRACE(akano);
    const config::GroupEntry& g = r.groups.net_group(akano);
    if (akano == 3) {
      EXPECT_EQ(g.GROUPNAME, "Fido netmail");
      EXPECT_EQ(g.CGROUP, "FNM");
    } else if (akano == 6) {
      // Unlike an echo group, a named net group does not get its missing short name filled in.
      EXPECT_EQ(g.GROUPNAME, "Only a name");
      EXPECT_EQ(g.CGROUP, std::nullopt);
    } else {
      // The default name counts AKAs from 0 while the table counts from 1, so entry 1 is "Netmail
      // AKA 0".
      EXPECT_EQ(g.GROUPNAME, "Netmail AKA " + std::to_string(akano - 1));
      EXPECT_EQ(g.CGROUP, "NET");
    }
  }
}

// For echo groups the two fields are completed apart from each other. The name comes from the
// preset, else from the configuration, else it is "<Not defined>"; the short name comes from the
// preset, else it is the letter. Group B shows the mix: its preset "FN" stays while its name
// "FidoNet" comes from the file.
TEST(FmailCfgReader, CompletesTheEchoGroups) {
  CfgRun r;
  FmailConfig cfg;
  cfg.group_names[0] = "FidoNet";
  cfg.group_names[1] = "FidoNet";
  // A name of blanks counts as no name, so group C ends as "<Not defined>".
  cfg.group_names[2] = "   ";
  cfg.group_names[3] = std::string(27, 'D');  // fills its field: no zero byte
  cfg.group_names[4] = "Ignored";
  r.put(cfg);
  r.groups.echo_group(1) = {"Named in the INI", std::nullopt};
  r.groups.echo_group(2) = {std::nullopt, "FN"};
  // The preset wins over the name "Ignored" that the file holds for group E.
  r.groups.echo_group(5) = {"Echo E", "EEE"};
  // Empty strings in a preset count the same as missing values, so both fields of group F are
  // completed.
  r.groups.echo_group(6) = {"", ""};
  ASSERT_EQ(r.read(), 0);

  struct Want {
    int letter_no;
    std::string name, cgroup;
  };
  const Want wants[] = {{1, "Named in the INI", "A"}, {2, "FidoNet", "FN"},
                        {3, "<Not defined>", "C"},    {4, std::string(27, 'D'), "D"},
                        {5, "Echo E", "EEE"},         {6, "<Not defined>", "F"},
                        {26, "<Not defined>", "Z"}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.letter_no);
    EXPECT_EQ(r.groups.echo_group(w.letter_no).GROUPNAME, w.name);
    EXPECT_EQ(r.groups.echo_group(w.letter_no).CGROUP, w.cgroup);
  }
  // No AKA is defined here, so no area lines come between: seven lines on the file and its header,
  // two headings, then group A at index 9, B at 10 and D at 12.
  EXPECT_EQ(r.lines()[10], "+ Found group B: <FN> FidoNet");
  EXPECT_EQ(r.lines()[12], "+ Found group D: <D> " + std::string(27, 'D'));
}

// An empty path is no failure: the stage finishes, and the netmail entry is still made, with an
// empty base path.
TEST(FmailCfgReader, EmptyHudsonPathIsShownAndUsedAsIs) {
  CfgRun r;
  FmailConfig cfg;
  cfg.hudson_path = "";
  cfg.akas = {aka(1, 1, "Netmail")};
  r.put(cfg);
  ASSERT_EQ(r.read(), 0);
  EXPECT_EQ(r.lines()[6], "- Hudson message base path: ");
  EXPECT_EQ(r.hudson_path, "");
  ASSERT_EQ(r.areas.size(), 1u);
  EXPECT_EQ(r.areas[0].BASEPATH, "");
}

// The boards are given in falling order, 3 before 1, so a reader that sorted by board number would
// swap the two entries.
TEST(FmailCfgReader, NetmailEntriesComeInAkaOrderNotBoardOrder) {
  CfgRun r;
  FmailConfig cfg;
  cfg.akas = {aka(2, 3, "First"), aka(2, 1, "Second")};
  r.put(cfg);
  ASSERT_EQ(r.read(), 0);
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_EQ(r.areas[0].TAG, "First");
  EXPECT_EQ(r.areas[1].TAG, "Second");
}

// The rows lie on both sides of the accepted versions: 0.92 and 0.94 are read, 0.91 and 0.95 are
// refused. In 1.22 the minor number alone would not tell enough, and 255.1 shows the major number
// as an unsigned byte.
TEST(FmailCfgReader, OnlyTheVersionsFMailWritesAreRead) {
  struct Case {
    std::uint8_t major;
    std::uint8_t minor;
    const char* refusal;  // nullptr: read
  };
  const Case cases[] = {
      {.major = 0, .minor = 94, .refusal = nullptr},
      {.major = 0, .minor = 92, .refusal = nullptr},
      {.major = 0,
       .minor = 91,
       .refusal = " has version 0.91, which FMail 1.20 to 2.x never write"},
      {.major = 0,
       .minor = 95,
       .refusal = " has version 0.95, which FMail 1.20 to 2.x never write"},
      {.major = 1,
       .minor = 22,
       .refusal = " has version 1.22, which FMail 1.20 to 2.x never write"},
      {.major = 255,
       .minor = 1,
       .refusal = " has version 255.1, which FMail 1.20 to 2.x never write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    CfgRun r;
    FmailConfig cfg;
    cfg.version_major = c.major;
    cfg.version_minor = c.minor;
    // A small stamp shows that the timestamp is printed with leading zeros to eight hex digits.
    cfg.stored_stamp = 0x0000ABCD;
    cfg.akas = {aka(2, 3, "First")};
    r.put(cfg);
    EXPECT_EQ(r.read(), c.refusal ? 5 : 0);
    const std::vector<std::string>& lines = r.lines();
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "- Config version major: " + std::to_string(c.major));
    EXPECT_EQ(lines[4], "- Config version minor: " + std::to_string(c.minor));
    EXPECT_EQ(lines[5], "- Config creation timestamp: 0x0000ABCD");
    if (c.refusal == nullptr) continue;
    EXPECT_TRUE(r.areas.empty());
    // The version and timestamp lines come before the refusal, so a user sees what was found.
    // Nothing after the refusal is decoded: no Hudson path, boards or groups, only the closing
    // line.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[6], std::string("! FMail-configuration file FM\\FMAIL.CFG") + c.refusal);
    EXPECT_EQ(lines[7], "- Closing FMail-configuration file FM\\FMAIL.CFG");
  }
}

// Failures found before the file is opened give no opening or closing line. Once reading has
// begun, the closing line follows the error. A cause line appears only when a call itself failed;
// a short read has no such cause to show.
TEST(FmailCfgReader, EveryFailureIsReportedAndEndsTheStage) {
  using Call = support::FaultyFileSystem::Call;
  const std::string cause = "- Cause: " + platform::cause_text(support::FaultyFileSystem::kIoError);
  struct Case {
    const char* name;
    std::size_t file_size;  // 0: no file
    std::optional<Call> fails = {};
    // The number of bytes the fake file yields before reads run dry. Its size is still reported in
    // full, so the size check passes and only the read comes up short.
    std::optional<std::size_t> readable = {};
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {.name = "missing",
       .file_size = 0,
       .want = {"! Cannot find FMail-configuration file FM\\FMAIL.CFG"}},
      {.name = "one byte short",
       .file_size = 18431,
       .want = {"! Invalid size of FMail-configuration file FM\\FMAIL.CFG",
                "This version of Korvalin is only for FMail 1.22!"}},
      {.name = "one byte long",
       .file_size = 18433,
       .want = {"! Invalid size of FMail-configuration file FM\\FMAIL.CFG",
                "This version of Korvalin is only for FMail 1.22!"}},
      {.name = "cannot open",
       .file_size = 18432,
       .fails = Call::kOpenRead,
       .want = {"+ Opening FMail-configuration file FM\\FMAIL.CFG",
                "! Unable to open FMail-configuration file FM\\FMAIL.CFG", cause}},
      {.name = "size cannot be looked up",
       .file_size = 18432,
       .fails = Call::kFileSize,
       .want = {"+ Opening FMail-configuration file FM\\FMAIL.CFG",
                "! Unable to open FMail-configuration file FM\\FMAIL.CFG", cause}},
      {.name = "short read",
       .file_size = 18432,
       .readable = 18000,
       .want = {"+ Opening FMail-configuration file FM\\FMAIL.CFG",
                "- FMail configuration opened, file size is 18432",
                "- Reading 18432 bytes from file FM\\FMAIL.CFG",
                "! Error while reading from FM\\FMAIL.CFG",
                "- Closing configuration file FM\\FMAIL.CFG"}},
      {.name = "read refused",
       .file_size = 18432,
       .fails = Call::kRead,
       .want = {"+ Opening FMail-configuration file FM\\FMAIL.CFG",
                "- FMail configuration opened, file size is 18432",
                "- Reading 18432 bytes from file FM\\FMAIL.CFG",
                "! Error while reading from FM\\FMAIL.CFG", cause,
                "- Closing configuration file FM\\FMAIL.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfgRun r;
    // For the missing file nothing is stored at all, since even an empty file would be found and
    // take another path through the reader.
    if (c.file_size != 0) {
      FmailConfig cfg;
      cfg.akas = {aka(2, 1, "Netmail")};
      // Makes the builder write an image of this size instead of the full 18432 bytes.
      cfg.file_size = c.file_size;
      r.put(cfg);
    }
    if (c.fails) r.fake.faults.fail(*c.fails, kCfg);
    if (c.readable) r.fake.fs.cut_reads_after(kCfg, *c.readable);
    EXPECT_EQ(r.read(), 5);
    EXPECT_EQ(r.lines(), c.want);
    EXPECT_TRUE(r.areas.empty());
    // A file of the wrong size must be turned away on its size alone, without a single read. The
    // missing file is left out because there is nothing to count reads on.
    if (c.file_size != 18432 && c.file_size != 0) {
      EXPECT_EQ(r.fake.fs.read_calls(kCfg), 0);
    }
  }
}

// The result is made from the address of the string's data. When s is a temporary, as in the call
// below, it lives only to the end of the full expression, so the decoder must be called within
// that same expression.
codec::Bytes bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The decoder alone, bytes in, entries, groups and the lines to show out.
TEST(FmailCfgDecoder, GivesEntriesGroupsAndLinesFromBytesAlone) {
  FmailConfig cfg;
  cfg.akas = {aka(2, 9, "Netmail")};
  cfg.group_names[1] = "Local";
  config::GroupTables given;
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
  // Four lines on version, stamp and path, the heading for the boards, one area, the heading for
  // the groups and 26 groups make 33. The area is therefore at index 5 and group A at index 7.
  ASSERT_EQ(d.notes.size(), 4u + 1 + 1 + 1 + 26);
  EXPECT_EQ(d.notes[3], "- Hudson message base path: C:\\FMAIL\\MSGBASE\\");
  EXPECT_EQ(d.notes[5], "+ Found area Netmail (Netmail)");
  EXPECT_EQ(d.notes[7], "+ Found group A: <MIN> Mine");
  EXPECT_EQ(d.notes[8], "+ Found group B: <B> Local");
}

TEST(FmailCfgDecoder, BytesShortOfTheFieldsReadAsZeros) {
  // The two bytes are the least that passes the version check, major 0 and minor 94. The decoder
  // does not insist on the full size; the stage around it does that before it reads.
  const std::uint8_t version_only[] = {0, 94};
  const fmail::DecodedCfg d = fmail::decode_fmail_cfg(version_only, {});
  EXPECT_FALSE(d.refusal);
  // With every AKA read as zeros the zone is 0, so no netmail entry comes out.
  EXPECT_TRUE(d.netmail.empty());
  EXPECT_EQ(d.hudson_path, "");
  EXPECT_EQ(d.notes[0], "- Config version major: 0");
  EXPECT_EQ(d.notes[2], "- Config creation timestamp: 0x00000000");
  EXPECT_EQ(d.notes.back(), "+ Found group Z: <Z> <Not defined>");
  // No bytes at all: version 0.0, which no FMail writes.
  const fmail::DecodedCfg none = fmail::decode_fmail_cfg({}, {});
  EXPECT_EQ(none.refusal, " has version 0.0, which FMail 1.20 to 2.x never write");
  // A refused version ends the decoding after the major, minor and timestamp lines, as it does in
  // the stage.
  EXPECT_EQ(none.notes.size(), 3u);
}

}  // namespace
