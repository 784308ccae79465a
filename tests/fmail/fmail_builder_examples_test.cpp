// The sample installation in examples/fmail/ is committed as binary files written by
// make_examples; these tests keep them in step with their description and readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "../../tools/example_installation.h"
#include "area/area_list.h"
#include "fmail/fmail_ar_reader.h"
#include "fmail/fmail_cfg_reader.h"
#include "run/run.h"
#include "support/fake_system.h"

namespace {

// Reads the whole file in binary mode, so line ends and a 0x1A byte arrive unchanged on each
// platform. A file that cannot be opened gives an empty string, which shows up as a failed
// comparison and not as an exception.
std::string committed(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each comparison sits inside EXPECT_TRUE, so a mismatch reports only false and does not print
// kilobytes of binary data.
TEST(FmailBuilderExamples, CommittedFilesAreWhatTheDescriptionGives) {
  // When this fails after a change of the description: build make_examples and run it in the
  // source directory.
  EXPECT_TRUE(committed("fmail/FMAIL.CFG") == tools::example_config().bytes());
  EXPECT_TRUE(committed("fmail/FMAIL.AR") == tools::example_areas().bytes());
  EXPECT_TRUE(committed("fmail2x/FMAIL.CFG") == tools::later_example_config().bytes());
  EXPECT_TRUE(committed("fmail2x/FMAIL.AR") == tools::later_example_areas().bytes());
}

TEST(FmailBuilderExamples, ReadersTakeEveryNetmailBoardAndAreaWithAMessageBase) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "fmail2x" : "fmail");
    support::FakeSystem fake;
    fake.terminal.plain_mode = true;
    // The files are written under "fmail/" and read back from "FMAIL\", so the asserts below also
    // need the fake file system to take both spellings as one path.
    support::write_fmail(fake.fs, "fmail/",
                         later ? tools::later_example_config() : tools::example_config(),
                         later ? tools::later_example_areas() : tools::example_areas());
    config::GroupTables groups;
    area::AreaList areas;
    std::string hudson;
    run::Run run(fake.sys);
    // This has to run before the area file is read: it fills hudson, which the next call takes as
    // the base path of the Hudson areas, and it puts the netmail entries at the front of areas.
    ASSERT_EQ(fmail::read_fmail_cfg(run, run.inputs(), "FMAIL\\", groups, areas, hudson),
              report::Result::kDone);
    ASSERT_EQ(fmail::read_fmail_ar(run, run.inputs(), "FMAIL\\", hudson, areas),
              report::Result::kDone);

    std::vector<std::string> tags;
    for (const auto& e : areas) tags.push_back(e.TAG);
    const std::vector<std::string> want = {
        "FidoNet netmail", "fsxNet netmail", "BADMAIL",   "DUPES",    "R28.SYSOP", "R28.CHAT",
        "R28.TECH",        "FIDONEWS",       "FIDOTEST",  "NET_DEV",  "LINUX",     "AMIGA",
        "RETRO.COMPUTING", "FSX_GEN",        "FSX_BOT",   "FSX_NET",  "FSX_BBS",   "LOCAL.ANNOUNCE",
        "LOCAL.CHAT",      "LOCAL.SYSOP",    "FILES.NEW", "FILES.REQ"};
    EXPECT_EQ(tags, want);
    // Index 4 is R28.SYSOP, after two netmail boards, BADMAIL and DUPES; index 10 is LINUX, which
    // has a path of its own. Adding an area to the description ahead of these shifts both numbers.
    EXPECT_EQ(areas[4].BASEPATH, "msgbase/hudson/");
    EXPECT_EQ(areas[10].BASEPATH, "msgbase/jam/linux");
    EXPECT_TRUE(std::none_of(fake.terminal.lines.begin(), fake.terminal.lines.end(),
                             [](const std::string& line) { return line.starts_with("?"); }));
  }
}

}  // namespace
