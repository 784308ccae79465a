/*
 * Tests how a failure becomes an error report: from the frames on the routine chain, through the
 * description of the exception, to the record in KORVALIN.ERR. KV_ROUTINE and KV_LINE mark where
 * the program is, failure_chain() gives the chain as it was at the throw, and run::describe turns
 * an exception into the run::Failure that ERRORHANDL takes along with a chain. ERRORHANDL files
 * the record, says where it is and ends the run with an ExitRequest, which expect_exit hands back
 * so that messages and files can be compared afterwards.
 */
#include "run/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/error.h"
#include "support/run_fixture.h"

namespace {

using support::expect_exit;
using support::PlainRun;

// Set by the code that fails, on the line just above the marked one, so the expected numbers move
// along when the file is edited.
int throw_line = 0;
int korvalin_line = 0;
int main_line = 0;

void write_record() {
  KV_ROUTINE("WRITECONAR");
  // Must stay directly above the KV_LINE() line: __LINE__ + 1 is right only while nothing, not
  // even a blank line or a comment, stands between them. The comma runs KV_LINE() before the
  // throw, so the frame has its line when the exception is made.
  throw_line = __LINE__ + 1;
  KV_LINE(), throw base::Error("disk gone", base::GenCode::kWrite, "write", 28);
}

void convert() {
  KV_ROUTINE("KORVALIN");
  // The line of the call, not of the throw: each frame keeps the place where it left for the next
  // routine.
  korvalin_line = __LINE__ + 1;
  KV_LINE(), write_record();
}

TEST(ErrorReport, TheChainIsTheOneAtTheMomentOfTheFailureWithLineNumbers) {
  std::vector<report::FrameRecord> chain;
  {
    KV_ROUTINE("MAIN");
    try {
      main_line = __LINE__ + 1;
      KV_LINE(), convert();
    } catch (const base::Error&) {
      // By now the frames of write_record and convert are unwound and only MAIN still lives, so a
      // chain read from the live frames would have one entry instead of three.
      chain = report::failure_chain();
    }
  }
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[0].name, "WRITECONAR");
  EXPECT_EQ(chain[0].line, throw_line);
  EXPECT_EQ(chain[1].name, "KORVALIN");
  EXPECT_EQ(chain[1].line, korvalin_line);
  EXPECT_EQ(chain[2].name, "MAIN");
  EXPECT_EQ(chain[2].line, main_line);
}

TEST(ErrorReport, TheFirstFailureCreatesTheFileWithCommentsTheNextAppendsARecord) {
  PlainRun r;
  r.run.state().PROGDIR = "/opt/tools/";
  r.run.state().OSNAME = "OS/2 Warp V4.00";
  r.fake.clock.set_date(1997, 5, 3, 6);
  r.fake.clock.set(8, 5, 9);
  // The values come out as Description, Severity, OsCode, Operation and GenCode, in that order.
  const run::Failure failure{"Table is damaged", 2, 0, "open table", 32};
  const std::vector<report::FrameRecord> chain = {{"OPENDBASE", 41}, {"KORVALIN", 12}, {"MAIN", 7}};

  const report::ExitRequest exit = expect_exit([&] { run::ERRORHANDL(r.run, failure, chain); });
  EXPECT_EQ(exit.code, 5);
  EXPECT_TRUE(exit.summary);
  EXPECT_EQ(r.lines().at(0), "! Runtime error detected, see file /opt/tools/KORVALIN.ERR");
  EXPECT_EQ(r.lines().at(1), "- Cause: Table is damaged");
  // Blanks in the system name and the description become underscores, but the operation keeps its
  // blank and the date pads a one-digit day with one. Each frame gives a CalledBy line, innermost
  // first, with its line number in brackets.
  const std::string record =
      "[Error]\r\nProgram=Korvalin\r\nVersion=1.00\xE1"
      "-2\r\nCompDate=7-May-97\r\nCompTime=23:19:28\r\n"
      "OperatingSystem=OS/2_Warp_V4.00\r\nDate= 3-May-97\r\nTime=08:05:09\r\n"
      "Description=Table_is_damaged\r\nSeverity=2\r\nOsCode=0\r\nOperation=open table\r\n"
      "GenCode=32\r\nCalledBy=OPENDBASE(41)\r\nCalledBy=KORVALIN(12)\r\nCalledBy=MAIN(7)\r\n";
  const std::string first = *r.fake.fs.get("/opt/tools/KORVALIN.ERR");
  EXPECT_EQ(first, ";Please forward this file to " KV_SUPPORT_CONTACT_FOR_TESTS
                   ". Thank you.\r\n;\r\n" +
                       record);

  expect_exit([&] { run::ERRORHANDL(r.run, failure, chain); });
  // The second record is set off by an empty line and comes without the two comment lines, which
  // belong to a new file only.
  EXPECT_EQ(*r.fake.fs.get("/opt/tools/KORVALIN.ERR"), first + "\r\n" + record);
}

// Escape, bell, tab and 7F each become one question mark, so the text keeps its length; blanks in
// the description are still underscores.
TEST(ErrorReport, ControlBytesInTheRecordAreQuestionMarks) {
  PlainRun r;
  r.run.state().PROGDIR = "/p/";
  r.run.state().OSNAME = "Linux\x1b[2J";
  const run::Failure failure{"area \x1b]2;x\x07 is bad", 2, 0, "read\ttable\x7f", 32};
  expect_exit([&] { run::ERRORHANDL(r.run, failure, {{"MAIN", 7}}); });
  const std::string file = r.fake.fs.get("/p/KORVALIN.ERR").value_or("");
  EXPECT_NE(file.find("\r\nOperatingSystem=Linux?[2J\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nDescription=area_?]2;x?_is_bad\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\r\nOperation=read?table?\r\nGenCode=32\r\nCalledBy=MAIN(7)\r\n"),
            std::string::npos)
      << file;
}

TEST(ErrorReport, WithoutAProgramDirectoryTheReportGoesToTheCurrentDirectory) {
  PlainRun r;
  r.run.state().PROGDIR = "";
  const auto exit = expect_exit([&] { run::ERRORHANDL(r.run, {"x", 2, 0, "", 99}, {}); });
  EXPECT_EQ(exit.code, 5);
  EXPECT_EQ(r.lines().front(), "! Runtime error detected, see file KORVALIN.ERR");
  EXPECT_TRUE(r.fake.fs.has("KORVALIN.ERR"));
}

// The places are tried in order: default_database, or PROGDIR when that is empty, then DATABASE if
// set, then standard error. Each failed place adds two messages, what went wrong and its cause;
// the place that takes the report is named after them, and the cause of the runtime error itself
// comes last.
TEST(ErrorReport, ReportFileFailuresAreSaidWithTheirCauseAndTheReportGoesToTheNextPlace) {
  using Lines = std::vector<std::string>;
  using support::FaultyFileSystem;
  struct Case {
    const char* name;
    std::string database;  // the DATABASE setting
    void (*arrange)(support::FakeSystem&);
    Lines messages;
    const char* filed_in;               // null: kept for standard error
    std::string default_database = "";  // the build's; empty: the program directory
  };
  // The error comes by value, so giving it a path leaves the shared constants as they are.
  const auto cause = [](platform::FsError error, const char* path) {
    error.path = path;  // the messages name no file: the causes do
    return "- Cause: " + platform::cause_text(error);
  };
  const std::string io_p = cause(FaultyFileSystem::kIoError, "/p/KORVALIN.ERR");
  const std::string at_p = "! Runtime error detected, see file /p/KORVALIN.ERR";
  const std::string at_db = "! Runtime error detected, see file /db/KORVALIN.ERR";
  const std::string to_stderr =
      "! Runtime error detected, the error report follows on standard error";
  const std::string what = "- Cause: x";
  const auto no_create = [](support::FakeSystem& fake) {
    fake.faults.fail_create("/p/KORVALIN.ERR");
  };
  // Five bytes are less than the first comment line, so the report is cut off and counts as not
  // filed there.
  const auto short_write = [](support::FakeSystem& fake) {
    fake.fs.cut_writes_after("/p/KORVALIN.ERR", 5);
  };
  const std::string at_k = "! Runtime error detected, see file /k/KORVALIN.ERR";
  const std::string io_k = cause(FaultyFileSystem::kIoError, "/k/KORVALIN.ERR");
  const auto no_create_k = [](support::FakeSystem& fake) {
    fake.faults.fail_create("/k/KORVALIN.ERR");
  };
  const Case cases[] = {
      {.name = "cannot open",
       .database = "",
       .arrange =
           [](support::FakeSystem& fake) {
             // The file has to exist, or the handler would create it and the message would be the
             // other one.
             fake.fs.put("/p/KORVALIN.ERR", "");
             fake.faults.fail_open("/p/KORVALIN.ERR");
           },
       .messages = {"! Unable to open error-log file", io_p, to_stderr, what},
       .filed_in = nullptr},
      {.name = "cannot create",
       .database = "",
       .arrange = no_create,
       .messages = {"! Unable to create error-log file", io_p, to_stderr, what},
       .filed_in = nullptr},
      {.name = "short write",
       .database = "",
       .arrange = short_write,
       .messages = {"! Error while writing", cause(FaultyFileSystem::kNoSpace, "/p/KORVALIN.ERR"),
                    to_stderr, what},
       .filed_in = nullptr},
      {.name = "database directory takes it",
       .database = "/db/",
       .arrange = no_create,
       .messages = {"! Unable to create error-log file", io_p, at_db, what},
       .filed_in = "/db/KORVALIN.ERR"},
      {.name = "database directory takes what a short write left out",
       .database = "/db/",
       .arrange = short_write,
       .messages = {"! Error while writing", cause(FaultyFileSystem::kNoSpace, "/p/KORVALIN.ERR"),
                    at_db, what},
       .filed_in = "/db/KORVALIN.ERR"},
      {.name = "database directory fails too",
       .database = "/db/",
       .arrange =
           [](support::FakeSystem& fake) {
             fake.faults.fail_create("/p/KORVALIN.ERR");
             fake.fs.put("/db/KORVALIN.ERR", "");
             fake.faults.fail_open("/db/KORVALIN.ERR");
           },
       .messages = {"! Unable to create error-log file", io_p, "! Unable to open error-log file",
                    cause(FaultyFileSystem::kIoError, "/db/KORVALIN.ERR"), to_stderr, what},
       .filed_in = nullptr},
      {.name = "the program directory comes first",
       .database = "/db/",
       .arrange = [](support::FakeSystem&) {},
       .messages = {at_p, what},
       .filed_in = "/p/KORVALIN.ERR"},
      // An installed program: the build's directory in place of the program directory.
      {.name = "installed: its own directory",
       .database = "",
       .arrange = [](support::FakeSystem&) {},
       .messages = {at_k, what},
       .filed_in = "/k/KORVALIN.ERR",
       .default_database = "/k/"},
      {.name = "installed: its own directory, then the database directory",
       .database = "/db/",
       .arrange = no_create_k,
       .messages = {"! Unable to create error-log file", io_k, at_db, what},
       .filed_in = "/db/KORVALIN.ERR",
       .default_database = "/k/"},
      {.name = "installed: then standard error, never beside the program",
       .database = "",
       .arrange = no_create_k,
       .messages = {"! Unable to create error-log file", io_k, to_stderr, what},
       .filed_in = nullptr,
       .default_database = "/k/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainRun r;
    r.run.state().PROGDIR = "/p/";
    r.run.state().DATABASE = c.database;
    r.run.state().default_database = c.default_database;
    c.arrange(r.fake);
    const auto exit = expect_exit([&] { run::ERRORHANDL(r.run, {"x", 2, 0, "", 99}, {}); });
    EXPECT_EQ(exit.code, 5);
    EXPECT_EQ(r.lines(), c.messages);
    // Either a file has the report or this string has it, complete with its comment lines, for
    // standard error.
    const std::string& unfiled = r.run.state().unfiled_report;
    if (c.filed_in) {
      EXPECT_EQ(unfiled, "");
      EXPECT_NE(r.fake.fs.get(c.filed_in).value_or("").find("Description=x\r\n"),
                std::string::npos);
    } else {
      EXPECT_TRUE(unfiled.starts_with(";Please forward this file to ")) << unfiled;
      EXPECT_NE(unfiled.find("\r\n[Error]\r\n"), std::string::npos);
      EXPECT_NE(unfiled.find("\r\nGenCode=99\r\n"), std::string::npos);
    }
  }
}

// Both ways out use errorlevel 5, so the message and the empty file system are what show that the
// break came first.
TEST(ErrorReport, APendingBreakKeyEndsTheRunBeforeTheReportFileIsTouched) {
  PlainRun r;
  r.run.state().PROGDIR = "/p/";
  r.fake.keys.press(platform::kCtrlC);
  const auto exit = expect_exit([&] { run::ERRORHANDL(r.run, {"x", 2, 0, "", 99}, {}); });
  EXPECT_EQ(exit.code, 5);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"! Ctrl-Break detected, aborting..."}));
  EXPECT_TRUE(r.fake.fs.paths().empty());
}

// The text comes from what() for a logic_error, while bad_alloc gets wording of its own; a
// base::Error also passes on its system code 11 and its operation, and its kShared becomes 40.
TEST(ErrorReport, ExceptionsAreDescribedWithTheirClass) {
  const run::Failure platform_failure = run::describe(
      std::make_exception_ptr(base::Error("in use", base::GenCode::kShared, "open", 11)));
  EXPECT_EQ(platform_failure.Description, "in use");
  EXPECT_EQ(platform_failure.GenCode, 40);
  EXPECT_EQ(platform_failure.OsCode, 11);
  EXPECT_EQ(platform_failure.Operation, "open");
  EXPECT_EQ(run::describe(std::make_exception_ptr(std::bad_alloc())).Description, "Out of memory");
  EXPECT_EQ(run::describe(std::make_exception_ptr(std::logic_error("broken"))).Description,
            "broken");
}

}  // namespace
