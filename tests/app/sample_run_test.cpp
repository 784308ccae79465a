// The sample installation of examples/, converted in-process with its configuration file saved
// the ways today's editors save it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_routine.h"
#include "support/fake_system.h"

namespace {

// Converts the sample installation in memory through app::run_tool and compares the results for
// differently saved configuration files. committed reads the original bytes, replaced makes a
// variant of them, and convert_sample puts the files into a FakeSystem, runs the tool and collects
// what it wrote and showed. Tests take one run as the reference and expect the others to give the
// same MAREAS.DAT byte for byte. Reading in binary matters, because line ends and character codes
// are the very thing under test.
std::string committed(const std::string& relative) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/examples/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SampleRun {
  std::string mareas;
  std::string table;
  std::vector<std::string> warnings;  // "?" and "!" lines
  std::vector<std::string> shown;     // every line
  std::string log;
};

// Where the installation lies; a configuration file other than KORVALIN.INI is named on the
// command line.
struct Names {
  std::string ini = "KORVALIN.INI";
  std::string fmail = "fmail";
  std::string concord = "concord";
  std::string log = "korvalin.log";
};

// Each call builds a new FakeSystem, so two runs share no files and can be compared.
SampleRun convert_sample(const std::string& ini, const Names& names = {}) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.fs.put(names.ini, ini);
  fake.fs.put(names.fmail + "/FMAIL.CFG", committed("fmail/FMAIL.CFG"));
  fake.fs.put(names.fmail + "/FMAIL.AR", committed("fmail/FMAIL.AR"));
  std::vector<std::string> words = {"/NOWAIT"};
  // The name is joined to /C without a blank. The default name is not passed, so the tool has to
  // find that file by itself.
  if (names.ini != "KORVALIN.INI") words.push_back("/C" + names.ini);
  SampleRun out;
  EXPECT_EQ(app::run_tool(fake.sys, words), 0);
  // A file the tool did not write comes back as no bytes instead of stopping the test, so callers
  // also check the size or the content of the reference run.
  out.mareas = fake.fs.get(names.concord + "/MAREAS.DAT").value_or("");
  // This path does not depend on names: the table is not among the files that a test can move.
  out.table = fake.fs.get("/opt/korvalin/AREAS.FDD").value_or("");
  for (const std::string& line : fake.terminal.lines)
    if (line.starts_with("?") || line.starts_with("!")) out.warnings.push_back(line);
  out.shown = fake.terminal.lines;
  out.log = fake.fs.get(names.log).value_or("");
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, as it would then match without end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST(SampleRun, LineEndsAndCharacterSetOfTheConfigurationChangeNothing) {
  const std::string dos = committed("KORVALIN.INI");
  // Without CR LF in the sample, the LF variant would be the same file and prove nothing.
  ASSERT_NE(dos.find("\r\n"), std::string::npos) << "the sample keeps its DOS bytes";
  const SampleRun want = convert_sample(dos);
  // More than 20 records of 405 bytes, so the comparisons below cannot pass on two missing or
  // nearly empty files.
  ASSERT_GT(want.mareas.size(), 405u * 20);
  EXPECT_EQ(want.warnings, std::vector<std::string>{});

  const std::string unix_ini = replaced(dos, "\r\n", "\n");
  // The sample is ASCII, so in UTF-8 it is the same bytes behind the mark Notepad writes.
  const std::string windows_ini = "\xEF\xBB\xBF" + dos;
  for (const std::string& ini : {unix_ini, windows_ini}) {
    SCOPED_TRACE(ini.substr(0, 3) == "\xEF\xBB\xBF" ? "UTF-8 with a byte-order mark" : "LF");
    const SampleRun got = convert_sample(ini);
    EXPECT_EQ(got.warnings, std::vector<std::string>{});
    // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of a failure message.
    EXPECT_TRUE(got.mareas == want.mareas);
    EXPECT_TRUE(got.table == want.table);
  }
}

TEST(SampleRun, AUtf8NameReachesConcordInCodePage437) {
  const std::string dos = committed("KORVALIN.INI");
  const std::string name = "PARENTDIRNAME=Back to the group list";
  // replaced leaves the text alone when nothing matches, so the line has to be there for the
  // variants to differ.
  ASSERT_NE(dos.find(name), std::string::npos);
  // In code page 437, 0x81 is ü and 0x9A is Ü.
  const std::string cp437 = replaced(dos, name,
                                     "PARENTDIRNAME=Zur\x81"
                                     "ck zur \x9A"
                                     "bersicht");
  // The same name as a Linux editor saves it: UTF-8, LF line ends, here with a mark in front.
  const std::string utf8 = "\xEF\xBB\xBF" + replaced(replaced(dos, name,
                                                              "PARENTDIRNAME=Zur\xC3\xBC"
                                                              "ck zur \xC3\x9C"
                                                              "bersicht"),
                                                     "\r\n", "\n");
  const SampleRun want = convert_sample(cp437);
  // Looks for the bytes in the reference itself; otherwise two runs that both lost the name would
  // count as equal.
  ASSERT_NE(want.mareas.find("Zur\x81"
                             "ck zur \x9A"
                             "bersicht"),
            std::string::npos);
  EXPECT_TRUE(convert_sample(utf8).mareas == want.mareas);
}

TEST(SampleRun, DirectoriesAndFilesNamedInUtf8OpenAsSpelledAndShowInCodePage437) {
  const std::string zurich = "Z\xC3\xBCrich";
  // The d is written as \x64 because a plain d would be read as a further digit of the escape
  // before it.
  const std::string lodz = "\xC5\x81\xC3\xB3\x64\xC5\xBA";  // Łódź
  // In the order of the fields: configuration file, FMail directory, Concord directory, log. The
  // fake file system holds the inputs under these exact UTF-8 bytes, so the tool finds them only
  // if it opens the names unchanged.
  const Names names = {lodz + ".ini", zurich, lodz, lodz + ".log"};
  const std::string dos = committed("KORVALIN.INI");
  const std::string utf8 = replaced(replaced(replaced(dos, "FMAIL=fmail", "FMAIL=" + names.fmail),
                                             "CONCORD=concord", "CONCORD=" + names.concord),
                                    "LOGNAME=korvalin.log", "LOGNAME=" + names.log);
  ASSERT_NE(utf8, dos);
  const SampleRun got = convert_sample(utf8, names);
  EXPECT_EQ(got.warnings, std::vector<std::string>{});
  // Other directory names must not change the converted areas.
  EXPECT_TRUE(got.mareas == convert_sample(dos).mareas);

  // Messages and the log show the names in code page 437, "?" for the letters it lacks.
  const std::string opening = "+ Opening configuration file ?\xA2\x64?.ini";
  EXPECT_NE(std::find(got.shown.begin(), got.shown.end(), opening), got.shown.end());
  EXPECT_NE(got.log.find("Opening configuration file ?\xA2\x64?.ini\r\n"), std::string::npos);
  // ü exists in code page 437 and turns into 0x81, while Ł and ź above have no code there.
  EXPECT_NE(got.log.find("Z\x81rich/FMAIL.CFG"), std::string::npos);
  EXPECT_EQ(got.log.find(zurich), std::string::npos);

  // A DOS editor's file names the same directory in code page 437.
  const Names dos_names = {"KORVALIN.INI", zurich, "concord", "korvalin.log"};
  const SampleRun from_dos =
      convert_sample(replaced(dos, "FMAIL=fmail", "FMAIL=Z\x81rich"), dos_names);
  EXPECT_EQ(from_dos.warnings, std::vector<std::string>{});
  EXPECT_TRUE(from_dos.mareas == got.mareas);
}

}  // namespace
