// The list_mareas program comparing two real files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/mareas_file.h"
#include "support/temp_dir.h"

namespace {

area::AreaEntry area(const std::string& tag) {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " area";
  e.GROUPNO = std::string("FN");
  e.BASEPATH = "/bbs/jam/" + tag;
  e.BASEKIND = 2;
  return e;
}

struct ToolResult {
  // Stays -1 when popen fails or the shell is ended by a signal. WEXITSTATUS gives 0 to 255, so -1
  // cannot be mistaken for a code the program returned.
  int exit_code = -1;
  std::string out;  // standard output and error
};

// Runs list_mareas with these words, in `dir` when one is given.
ToolResult list_mareas(const std::string& arguments, const std::string& dir = "") {
  const std::string cd = dir.empty() ? "" : "cd '" + dir + "' && ";
  // The arguments go to the shell unquoted, so it splits them at blanks: the blank inside "OLD.DAT
  // " is what separates two paths. With && the program does not start if cd fails, and 2>&1 sends
  // errors into the same pipe.
  FILE* pipe = popen((cd + "'" KV_LIST_MAREAS "' " + arguments + " 2>&1").c_str(), "r");
  ToolResult r;
  if (!pipe) return r;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) r.out.append(chunk, n);
  // Must follow the read loop: closing before end of file could cut the program off while it is
  // still writing.
  const int status = pclose(pipe);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  return r;
}

TEST(ListMareasTool, ExitCodesSayTheSameDifferentOrTrouble) {
  support::TempDir dir;
  area::AreaEntry umlaut = area("A");
  umlaut.COMMENT =
      "Zur\x81"
      "ck";
  dir.put("OLD.DAT", support::mareas_file({area("A"), area("B")}));
  dir.put("SAME.DAT", support::mareas_file({area("A"), area("B")}));
  dir.put("NEW.DAT", support::mareas_file({umlaut, area("B"), area("C")}));
  dir.put("MOVED.DAT", support::mareas_file({area("B"), area("A")}));
  dir.put("CUT.DAT", support::mareas_file({area("A")}) + "x");

  EXPECT_EQ(list_mareas(dir / "OLD.DAT " + dir / "SAME.DAT").exit_code, 0);
  EXPECT_EQ(list_mareas(dir / "OLD.DAT " + dir / "SAME.DAT").out, "");

  const ToolResult differ = list_mareas(dir / "OLD.DAT " + dir / "NEW.DAT");
  EXPECT_EQ(differ.exit_code, 1);
  EXPECT_EQ(differ.out, "--- " + dir / "OLD.DAT (2 boards)\n+++ " + dir / "NEW.DAT (3 boards)\n" +
                            "!     1  name \"A area\" -> \"Zur\xC3\xBC"
                            "ck\"\n"
                            "+     3  only in the new file: \"C area\" tag \"C\" group \"FN\"\n"
                            "Areas: 2 areas on the same board, 0 moved, 1 new, 0 gone\n");
  const ToolResult moved = list_mareas(dir / "OLD.DAT " + dir / "MOVED.DAT");
  EXPECT_EQ(moved.exit_code, 1);
  EXPECT_NE(moved.out.find("Areas: 0 areas on the same board, 2 moved, 0 new, 0 gone\n"
                           "Area B moved from board 2 to board 1\n"
                           "Area A moved from board 1 to board 2\n"),
            std::string::npos)
      << moved.out;

  const ToolResult cut = list_mareas(dir / "OLD.DAT " + dir / "CUT.DAT");
  EXPECT_EQ(cut.exit_code, 2);
  EXPECT_NE(cut.out.find("is no whole number of 405-byte records (406 bytes)"), std::string::npos)
      << cut.out;
  EXPECT_EQ(list_mareas(dir / "MISSING.DAT " + dir / "OLD.DAT").exit_code, 2);
  EXPECT_EQ(list_mareas(dir / "OLD.DAT").exit_code, 0) << "one file: the listing";
  EXPECT_EQ(list_mareas("a b c").exit_code, 2);
}

// One scheme in both forms: a file that is no MAREAS.DAT is trouble, not a listing.
TEST(ListMareasTool, OneFileIsListedOrTrouble) {
  support::TempDir dir;
  dir.put("TWO.DAT", support::mareas_file({area("A"), area("B")}));
  dir.put("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  dir.put("EMPTY.DAT", "");

  const ToolResult listed = list_mareas(dir / "TWO.DAT");
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_TRUE(listed.out.ends_with("\n2 records\n")) << listed.out;
  const ToolResult empty = list_mareas(dir / "EMPTY.DAT");
  EXPECT_EQ(empty.exit_code, 0);
  EXPECT_TRUE(empty.out.ends_with("\n0 records\n")) << empty.out;

  const ToolResult garbage = list_mareas(dir / "passwd");
  EXPECT_EQ(garbage.exit_code, 2);
  EXPECT_EQ(garbage.out, "list_mareas: " + dir / "passwd" +
                             " is no whole number of 405-byte records (32 bytes)\n");
  const ToolResult missing = list_mareas(dir / "MISSING.DAT");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out,
            "list_mareas: cannot open " + dir / "MISSING.DAT" + ": No such file or directory\n");
  const ToolResult directory = list_mareas(dir.path());
  EXPECT_EQ(directory.exit_code, 2);
  EXPECT_TRUE(directory.out.starts_with("list_mareas: cannot open " + dir.path() + ": "))
      << directory.out;
  EXPECT_GT(directory.out.size(), ("list_mareas: cannot open " + dir.path() + ": \n").size())
      << "with a reason";
  if (std::FILE* probe = std::fopen("/dev/full", "w")) {
    std::fclose(probe);
    // Standard error to the pipe, standard output to a full disk (the "#" ends the command).
    const ToolResult full = list_mareas(dir / "TWO.DAT 2>&1 >/dev/full #");
    EXPECT_EQ(full.exit_code, 2);
    EXPECT_EQ(full.out, "list_mareas: cannot write the output: No space left on device\n");
  }
}

TEST(ListMareasTool, CommandLine) {
  support::TempDir dir;
  dir.put("-h", support::mareas_file({area("A")}));
  struct Case {
    std::string words;
    int code;
    std::string starts;  // the output begins so
  };
  const std::string usage =
      "Usage: list_mareas [--json] FILE\n       list_mareas [--json] OLD NEW\n";
  const std::string wrong = "list_mareas: ";
  const Case cases[] = {
      {"--help", 0, usage},
      {"-h", 0, usage},
      {"/?", 0, usage},
      {"A.DAT --help B.DAT", 0, usage},
      {"--version", 0, "list_mareas, Korvalin V1.00\xC3\x9F-2 (7-May-97)\n"},
      {"", 2, wrong + "no file named\nTry 'list_mareas --help'.\n"},
      {"-x A.DAT", 2, wrong + "unknown option -x\n"},
      {"--helpme", 2, wrong + "unknown option --helpme\n"},
      {"A B C", 2, wrong + "more than two files named\n"},
      // After "--" every word is a file, so a file named like an option can be listed.
      {"-- -h", 0, "Board  Flags"},
      {"-- -h -h", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const ToolResult r = list_mareas(c.words, dir.path());
    EXPECT_EQ(r.exit_code, c.code);
    EXPECT_TRUE(r.out.starts_with(c.starts)) << r.out;
  }
  EXPECT_EQ(list_mareas("--version").out.find('\n'), list_mareas("--version").out.size() - 1)
      << "one line";
}

TEST(ListMareasTool, JsonFormsParseAndKeepTheExitCodes) {
  support::TempDir dir;
  dir.put("OLD.DAT", support::mareas_file({area("A"), area("B")}));
  dir.put("NEW.DAT", support::mareas_file({area("B"), area("A"), area("C")}));
  dir.put("CUT.DAT", support::mareas_file({area("A")}) + "x");

  const ToolResult boards = list_mareas("--json " + dir / "NEW.DAT");
  EXPECT_EQ(boards.exit_code, 0);
  const nlohmann::json listed = nlohmann::json::parse(boards.out);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[2]["tag"], "C");
  EXPECT_EQ(listed[2]["board"], 3);

  const ToolResult differ = list_mareas("--json " + dir / "OLD.DAT " + dir / "NEW.DAT");
  EXPECT_EQ(differ.exit_code, 1);
  const nlohmann::json compared = nlohmann::json::parse(differ.out);
  EXPECT_EQ(compared["moved"].size(), 2u);
  EXPECT_EQ(compared["new"], nlohmann::json::parse(R"([{"tag":"C","board":3}])"));

  const ToolResult same = list_mareas("--json " + dir / "OLD.DAT " + dir / "OLD.DAT");
  EXPECT_EQ(same.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(same.out)["same"].size(), 2u);

  EXPECT_EQ(list_mareas("--json " + dir / "OLD.DAT " + dir / "CUT.DAT").exit_code, 2);
  EXPECT_EQ(list_mareas("--json " + dir / "MISSING.DAT").exit_code, 2);
  EXPECT_EQ(list_mareas("--json " + dir / "CUT.DAT").exit_code, 2);
}

}  // namespace
