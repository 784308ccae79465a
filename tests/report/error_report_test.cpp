/*
 * Follows a failure from the throw to the filed report: the chain of routines captured as the
 * exception unwinds, the record written to KORVALIN.ERR, the places tried when that file cannot be
 * written, and the description drawn from an exception. The ERRORHANDL tests use a PlainRun, whose
 * clock and file system are fakes, so dates, messages and file contents can be compared exactly.
 * ERRORHANDL ends in an exit request, so each call sits inside expect_exit, which hands the
 * request back for checking.
 */
#include "report/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/error.h"
#include "support/run_fixture.h"

namespace {

using support::expect_exit;
using support::PlainRun;

// Each routine stores the number of its own KV_LINE() line here, so the expected chain stays right
// when the lines above it move.
int throw_line = 0;
int korvalin_line = 0;
int main_line = 0;

void write_record() {
  KV_ROUTINE("WRITECONAR");
  // The + 1 counts on the KV_LINE() statement being the very next line. A line put between the
  // two, even a comment, makes the expected number wrong.
  throw_line = __LINE__ + 1;
  KV_LINE(), throw base::Error("disk gone", base::GenCode::kWrite, "write", 28);
}

void convert() {
  KV_ROUTINE("KORVALIN");
  korvalin_line = __LINE__ + 1;
  KV_LINE(), write_record();
}

// The chain is read in the handler, when the frames of WRITECONAR and KORVALIN are already gone,
// and must still hold all three routines, innermost first.
TEST(ErrorReport, TheChainIsTheOneAtTheMomentOfTheFailureWithLineNumbers) {
  std::vector<report::FrameRecord> chain;
  {
    // This frame lies outside the try block, so it is still open when the handler runs.
    KV_ROUTINE("MAIN");
    try {
      main_line = __LINE__ + 1;
      KV_LINE(), convert();
    } catch (const base::Error&) {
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
  // The day and the hour have one digit to show the padding: a blank in "Date= 3-May-97", a zero
  // in "Time=08:05:09".
  r.fake.clock.set_date(1997, 5, 3, 6);
  r.fake.clock.set(8, 5, 9);
  // In order: description, severity, system code, operation and general code, as the record below
  // shows them.
  const report::Failure failure{"Table is damaged", 2, 0, "open table", 32};
  const std::vector<report::FrameRecord> chain = {{"OPENDBASE", 41}, {"KORVALIN", 12}, {"MAIN", 7}};

  const report::ExitRequest exit = expect_exit([&] { report::ERRORHANDL(r.run, failure, chain); });
  EXPECT_EQ(exit.code, 5);
  EXPECT_TRUE(exit.summary);
  EXPECT_EQ(r.lines().at(0), "! Runtime error detected, see file /opt/tools/KORVALIN.ERR");
  // Blanks become underscores in the system name and the description, but not in the operation,
  // which stays "open table".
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

  // The file exists now, so the lines for the user at its top are not written again; an empty line
  // separates the two records.
  expect_exit([&] { report::ERRORHANDL(r.run, failure, chain); });
  EXPECT_EQ(*r.fake.fs.get("/opt/tools/KORVALIN.ERR"), first + "\r\n" + record);
}

TEST(ErrorReport, WithoutAProgramDirectoryTheReportGoesToTheCurrentDirectory) {
  PlainRun r;
  r.run.state().PROGDIR = "";
  // The empty chain is allowed too: the report is still filed, and the file name stands without a
  // directory.
  const auto exit = expect_exit([&] { report::ERRORHANDL(r.run, {"x", 2, 0, "", 99}, {}); });
  EXPECT_EQ(exit.code, 5);
  EXPECT_EQ(r.lines().front(), "! Runtime error detected, see file KORVALIN.ERR");
  EXPECT_TRUE(r.fake.fs.has("KORVALIN.ERR"));
}

// Each case breaks some of the places for the report and checks the messages, the place that took
// it and what was kept in memory. The order is the build's directory if one is set, otherwise the
// program directory, then the DATABASE directory, then standard error.
TEST(ErrorReport, ReportFileFailuresAreMessagesAndTheReportGoesToTheNextPlace) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string database;  // the DATABASE setting
    // A plain function pointer, so the lambdas cannot capture the paths and have to spell them
    // out.
    void (*arrange)(support::MemoryFileSystem&);
    Lines messages;
    const char* filed_in;  // null: kept for standard error
    std::string default_database = "";  // the build's; empty: the program directory
  };
  // A place is announced before it is tried, so this line is expected even when nothing can be
  // filed there.
  const std::string at_p = "! Runtime error detected, see file /p/KORVALIN.ERR";
  const std::string at_db = "! Runtime error detected, see file /db/KORVALIN.ERR";
  const std::string to_stderr = "! The error report follows on standard error";
  const std::string io_cause = "- Cause: " + platform::os_error_text(5);
  const std::string at_k = "! Runtime error detected, see file /k/KORVALIN.ERR";
  const auto no_create = [](support::MemoryFileSystem& fs) { fs.fail_create("/p/KORVALIN.ERR"); };
  const auto no_create_k = [](support::MemoryFileSystem& fs) {
    fs.fail_create("/k/KORVALIN.ERR");
  };
  // With "/db/" set and /p/ refusing the file, the messages are at_p, the create error, its cause
  // and then at_db. A short write is reported without a cause line, unlike a failed open or
  // create.
  const Case cases[] = {
      {"cannot open",
       "",
       [](support::MemoryFileSystem& fs) {
         // The file must exist first: an absent one would be created, and the open failure would
         // not be met.
         fs.put("/p/KORVALIN.ERR", "");
         fs.fail_open("/p/KORVALIN.ERR");
       },
       {at_p, "! Unable to open error-log file", io_cause, to_stderr},
       nullptr},
      {"cannot create",
       "",
       no_create,
       {at_p, "! Unable to create error-log file", io_cause, to_stderr},
       nullptr},
      {"short write",
       "",
       [](support::MemoryFileSystem& fs) { fs.cut_writes_after("/p/KORVALIN.ERR", 5); },
       {at_p, "! Error while writing", to_stderr},
       nullptr},
      {"database directory takes it",
       "/db/",
       no_create,
       {at_p, "! Unable to create error-log file", io_cause, at_db},
       "/db/KORVALIN.ERR"},
      {"database directory fails too",
       "/db/",
       [](support::MemoryFileSystem& fs) {
         // /p/ has no file and fails on create, /db/ has one and fails on open, so both kinds of
         // message appear in one run.
         fs.fail_create("/p/KORVALIN.ERR");
         fs.put("/db/KORVALIN.ERR", "");
         fs.fail_open("/db/KORVALIN.ERR");
       },
       {at_p, "! Unable to create error-log file", io_cause, at_db,
        "! Unable to open error-log file", io_cause, to_stderr},
       nullptr},
      {"the program directory comes first",
       "/db/",
       [](support::MemoryFileSystem&) {},
       {at_p},
       "/p/KORVALIN.ERR"},
      // An installed program: the build's directory in place of the program directory.
      {"installed: its own directory",
       "",
       [](support::MemoryFileSystem&) {},
       {at_k},
       "/k/KORVALIN.ERR",
       "/k/"},
      {"installed: its own directory, then the database directory",
       "/db/",
       no_create_k,
       {at_k, "! Unable to create error-log file", io_cause, at_db},
       "/db/KORVALIN.ERR",
       "/k/"},
      {"installed: then standard error, never beside the program",
       "",
       no_create_k,
       {at_k, "! Unable to create error-log file", io_cause, to_stderr},
       nullptr,
       "/k/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainRun r;
    // Set in the installed cases as well, so that they can show that the program directory is
    // passed over.
    r.run.state().PROGDIR = "/p/";
    r.run.state().DATABASE = c.database;
    r.run.state().default_database = c.default_database;
    c.arrange(r.fake.fs);
    const auto exit = expect_exit([&] { report::ERRORHANDL(r.run, {"x", 2, 0, "", 99}, {}); });
    EXPECT_EQ(exit.code, 5);
    EXPECT_EQ(r.lines(), c.messages);
    if (!c.default_database.empty()) {
      EXPECT_FALSE(r.fake.fs.has("/p/KORVALIN.ERR"));
    }
    // Holds the whole report when no place took it, and stays empty once it is filed.
    const std::string& unfiled = r.run.state().UNFILEDREPORT;
    if (c.filed_in) {
      EXPECT_EQ(unfiled, "");
      // A missing file reads as empty text here, so the check fails instead of reading an absent
      // value.
      EXPECT_NE(r.fake.fs.get(c.filed_in).value_or("").find("Description=x\r\n"),
                std::string::npos);
    } else {
      EXPECT_TRUE(unfiled.starts_with(";Please forward this file to ")) << unfiled;
      EXPECT_NE(unfiled.find("\r\n[Error]\r\n"), std::string::npos);
      EXPECT_NE(unfiled.find("\r\nGenCode=99\r\n"), std::string::npos);
    }
  }
}

TEST(ErrorReport, ExceptionsAreDescribedWithTheirClass) {
  const report::Failure platform_failure = report::describe(std::make_exception_ptr(
      base::Error("in use", base::GenCode::kShared, "open", 11)));
  EXPECT_EQ(platform_failure.Description, "in use");
  EXPECT_EQ(platform_failure.GenCode, 40);
  EXPECT_EQ(platform_failure.OsCode, 11);
  EXPECT_EQ(platform_failure.Operation, "open");
  // The text is fixed, because what std::bad_alloc says of itself differs between standard
  // libraries.
  EXPECT_EQ(report::describe(std::make_exception_ptr(std::bad_alloc())).Description,
            "Out of memory");
  EXPECT_EQ(report::describe(std::make_exception_ptr(std::logic_error("broken"))).Description,
            "broken");
}

}  // namespace
