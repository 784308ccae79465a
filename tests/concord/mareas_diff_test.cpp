#include "concord/mareas_diff.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "concord/fillers.h"
#include "concord/record_writer.h"
#include "platform/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

fmail::AreaEntry area(const std::string& tag, const std::string& group = "FN") {
  fmail::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " area";
  e.GROUPNO = group;
  e.BASEPATH = "/bbs/jam/" + tag;
  e.BASEKIND = 2;
  return e;
}

concord::MareasRecord record(const fmail::AreaEntry& e) {
  return concord::parse_record(concord::build_record(e, {}, {}));
}

std::string bytes_of(const std::vector<fmail::AreaEntry>& entries) {
  std::string out;
  for (const fmail::AreaEntry& e : entries) out += concord::build_record(e, {}, {});
  return out;
}

TEST(MareasDiff, EachDifferingBoardIsOneLineSayingWhatChanged) {
  fmail::AreaEntry moved_path = area("R28.CHAT");
  moved_path.BASEPATH = "/bbs/jam/chat";
  fmail::AreaEntry as_dir = area("R28.CHAT");
  as_dir.ISDIR = true;
  fmail::AreaEntry other_origin = area("R28.CHAT");
  other_origin.ORIGIN = "A new origin";
  fmail::AreaEntry hudson = area("R28.CHAT");
  hudson.BASEKIND = 1;

  struct Case {
    const char* what;
    std::vector<fmail::AreaEntry> was, now;
    Lines want;
  };
  const Case cases[] = {
      {"same", {area("A"), area("B")}, {area("A"), area("B")}, {}},
      {"a board moved",
       {area("A"), area("B")},
       {area("B"), area("A")},
       {"!     1  name \"A area\" -> \"B area\"; tag \"A\" -> \"B\"; base path \"/bbs/jam/A\" -> "
        "\"/bbs/jam/B\"",
        "!     2  name \"B area\" -> \"A area\"; tag \"B\" -> \"A\"; base path \"/bbs/jam/B\" -> "
        "\"/bbs/jam/A\""}},
      {"group",
       {area("R28.CHAT")},
       {area("R28.CHAT", "LOC")},
       {"!     1  group \"FN\" -> \"LOC\""}},
      {"base path",
       {area("R28.CHAT")},
       {moved_path},
       {"!     1  base path \"/bbs/jam/R28.CHAT\" -> \"/bbs/jam/chat\""}},
      {"kind", {area("R28.CHAT")}, {as_dir}, {"!     1  kind ACTIVE -> DIR ACTIVE"}},
      {"base kind", {area("R28.CHAT")}, {hudson}, {"!     1  base kind 2 -> 1"}},
      {"another field", {area("R28.CHAT")}, {other_origin}, {"!     1  other fields"}},
      {"boards added",
       {area("A")},
       {area("A"), area("B"), concord::no_area_defined(3)},
       {"+     2  only in the new file: \"B area\" tag \"B\" group \"FN\"",
        "+     3  only in the new file: \"No area defined for board 3\""}},
      {"a board dropped",
       {area("A"), area("B")},
       {area("A")},
       {"-     2  only in the old file: \"B area\" tag \"B\" group \"FN\""}},
      {"all boards dropped",
       {area("A")},
       {},
       {"-     1  only in the old file: \"A area\" tag \"A\" group \"FN\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<concord::MareasRecord> was, now;
    for (const auto& e : c.was) was.push_back(record(e));
    for (const auto& e : c.now) now.push_back(record(e));
    EXPECT_EQ(concord::board_differences(was, now), c.want);
  }
}

struct ToolResult {
  int exit_code = -1;
  std::string out;  // standard output and error
};

ToolResult list_mareas(const std::string& arguments) {
  FILE* pipe = popen(("'" KV_LIST_MAREAS "' " + arguments + " 2>&1").c_str(), "r");
  ToolResult r;
  if (!pipe) return r;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) r.out.append(chunk, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  return r;
}

TEST(MareasDiff, ToolExitCodesSayTheSameDifferentOrTrouble) {
  testing_support::TempDir dir;
  fmail::AreaEntry umlaut = area("A");
  umlaut.COMMENT =
      "Zur\x81"
      "ck";
  dir.put("OLD.DAT", bytes_of({area("A"), area("B")}));
  dir.put("SAME.DAT", bytes_of({area("A"), area("B")}));
  dir.put("NEW.DAT", bytes_of({umlaut, area("B"), area("C")}));
  dir.put("CUT.DAT", bytes_of({area("A")}) + "x");

  EXPECT_EQ(list_mareas(dir / "OLD.DAT " + dir / "SAME.DAT").exit_code, 0);
  EXPECT_EQ(list_mareas(dir / "OLD.DAT " + dir / "SAME.DAT").out, "");

  const ToolResult differ = list_mareas(dir / "OLD.DAT " + dir / "NEW.DAT");
  EXPECT_EQ(differ.exit_code, 1);
  EXPECT_EQ(differ.out, "--- " + dir / "OLD.DAT (2 boards)\n+++ " + dir / "NEW.DAT (3 boards)\n" +
                            "!     1  name \"A area\" -> \"Zur\xC3\xBC"
                            "ck\"\n"
                            "+     3  only in the new file: \"C area\" tag \"C\" group \"FN\"\n");

  const ToolResult cut = list_mareas(dir / "OLD.DAT " + dir / "CUT.DAT");
  EXPECT_EQ(cut.exit_code, 2);
  EXPECT_NE(cut.out.find("is no whole number of 405-byte records (406 bytes)"), std::string::npos)
      << cut.out;
  EXPECT_EQ(list_mareas(dir / "MISSING.DAT " + dir / "OLD.DAT").exit_code, 2);
  EXPECT_EQ(list_mareas(dir / "OLD.DAT").exit_code, 0) << "one file: the listing";
  EXPECT_EQ(list_mareas("a b c").exit_code, 2);
}

}  // namespace
