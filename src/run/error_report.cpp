#include "run/error_report.h"

#include <algorithm>
#include <new>
#include <optional>

#include "base/cp437.h"
#include "base/error.h"
#include "base/version.h"
#include "codec/dates.h"

#ifndef KV_SUPPORT_CONTACT
#define KV_SUPPORT_CONTACT "the Korvalin maintainers"
#endif

namespace run {
namespace {

std::string underscored(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

}  // namespace

Failure describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const base::Error& e) {
    return {e.what(), 2, e.os_code(), e.operation(), static_cast<int>(e.gen_code())};
  } catch (const std::bad_alloc&) {
    return {"Out of memory", 2, 0, "", static_cast<int>(base::GenCode::kMemory)};
  } catch (const std::out_of_range& e) {
    return {std::string("Index out of range: ") + e.what(), 2, 0, "",
            static_cast<int>(base::GenCode::kBound)};
  } catch (const std::invalid_argument& e) {
    return {std::string("Invalid argument: ") + e.what(), 2, 0, "",
            static_cast<int>(base::GenCode::kArgument)};
  } catch (const std::exception& e) {
    return {e.what(), 2, 0, "", static_cast<int>(base::GenCode::kInternal)};
  } catch (...) {
    return {"Unknown failure", 2, 0, "", static_cast<int>(base::GenCode::kInternal)};
  }
}

std::string error_record(const RunState& state, const Failure& failure,
                         const std::vector<report::FrameRecord>& chain, const platform::Date& today,
                         double seconds_since_midnight) {
  std::string r;
  auto line = [&r](const std::string& text) { r += report::safe_to_display(text) + "\r\n"; };
  line("[Error]");
  line("Program=Korvalin");
  line(std::string("Version=") + base::kVersion);
  line(std::string("CompDate=") + base::kCompDate);
  line(std::string("CompTime=") + base::kCompTime);
  line("OperatingSystem=" + underscored(state.OSNAME));
  line("Date=" + codec::TIME2STR(today));
  line("Time=" + platform::hms(seconds_since_midnight));
  line("Description=" + underscored(failure.Description));
  line("Severity=" + std::to_string(failure.Severity));
  line("OsCode=" + std::to_string(failure.OsCode));
  line("Operation=" + failure.Operation);
  line("GenCode=" + std::to_string(failure.GenCode));
  for (const report::FrameRecord& frame : chain) {
    line("CalledBy=" + frame.name + "(" + std::to_string(frame.line) + ")");
  }
  return r;
}

namespace {

// Appends the report to the file at `path`; false once its failure has been said.
bool file_report(Run& run, const std::string& path, const std::string& comments,
                 const std::string& record) {
  // Appended to, never emptied, so that records of runs at the same time do not overwrite each
  // other; an empty file gets the heading as a new one does.
  const bool is_new = run.fs().exists(path).no();
  auto opened = run.fs().open_append_now(path);  // a FIFO nobody reads is no place to wait for
  if (!opened) {
    run.STDOUT(is_new ? "! Unable to create error-log file" : "! Unable to open error-log file");
    run.say_cause(opened.error(), path);
    return false;
  }
  std::unique_ptr<platform::File> file = std::move(*opened);
  const auto size = file->size();
  if (!size) {
    run.STDOUT("! Unable to open error-log file");
    run.say_cause(size.error(), path);
    return false;
  }
  const std::string bytes = (*size > 0 ? std::string("\r\n") : comments) + record;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const platform::Status written = file->write({data, bytes.size()});
  if (!written) {
    run.STDOUT("! Error while writing");
    run.say_cause(written.error(), path);
    return false;
  }
  return true;
}

}  // namespace

void ERRORHANDL(Run& run, const Failure& failure, const std::vector<report::FrameRecord>& chain) {
  RunState& state = run.state();
  // A break key that was pending when the failure struck ends the run before the report file is
  // touched.
  run.CHECKABORT();
  const std::string comments =
      std::string(";Please forward this file to ") + KV_SUPPORT_CONTACT + ". Thank you.\r\n;\r\n";
  const std::string record = error_record(state, failure, chain, run.sys().clock.today(),
                                          run.sys().clock.seconds_since_midnight());

  // The home directory may not be writable for this user; the report is never lost for it.
  // It is announced once written, so the message names the file that holds it.
  std::vector<std::string> dirs = {home_dir(state)};
  if (database_dir(state) != dirs.front()) dirs.push_back(database_dir(state));
  std::optional<std::string> filed_in;
  for (const std::string& dir : dirs) {
    const std::string path = dir + "KORVALIN.ERR";
    if (file_report(run, path, comments, record)) {
      filed_in = path;
      break;
    }
  }
  if (filed_in) {
    run.STDOUT("! Runtime error detected, see file " + base::shown_path(*filed_in));
  } else {
    run.STDOUT("! Runtime error detected, the error report follows on standard error");
    state.unfiled_report = comments + record;
  }
  // The description is the tool's own words around the paths it names.
  run.STDOUT("- Cause: " + base::shown_path(failure.Description));
  run.FILEIOERRO();
}

}  // namespace run
