/*
 * Turns an unexpected exception into a text report and ends the run. describe reduces the
 * exception to a Failure, error_record lays that out as Key=value lines, and ERRORHANDL tries to
 * append the result to a file, directory by directory. Text that could not be written stays in the
 * run state as UNFILEDREPORT.
 */
#include "report/error_report.h"

#include <algorithm>
#include <new>

#include "codec/dates.h"
#include "base/error.h"

#ifndef KV_SUPPORT_CONTACT
#define KV_SUPPORT_CONTACT "the Korvalin maintainers"
#endif

namespace report {
namespace {

// Works on its own copy, so the Failure keeps its spaces: "Out of memory" is recorded as
// "Out_of_memory".
std::string underscored(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

}  // namespace

// Rethrowing lets the handlers pick by type. They must run from specific to general, since
// std::exception is a base of the standard types above it and would take them first. `failure`
// must not be null.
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
                         const std::vector<FrameRecord>& chain, const platform::Date& today,
                         double seconds_since_midnight) {
  std::string r;
  auto line = [&r](const std::string& text) { r += text + "\r\n"; };
  line("[Error]");
  line("Program=Korvalin");
  line(std::string("Version=") + kVersion);
  line(std::string("CompDate=") + kCompDate);
  line(std::string("CompTime=") + kCompTime);
  line("OperatingSystem=" + underscored(state.OSNAME));
  line("Date=" + codec::TIME2STR(today));
  line("Time=" + platform::hms(seconds_since_midnight));
  line("Description=" + underscored(failure.Description));
  line("Severity=" + std::to_string(failure.Severity));
  line("OsCode=" + std::to_string(failure.OsCode));
  line("Operation=" + failure.Operation);
  line("GenCode=" + std::to_string(failure.GenCode));
  for (const FrameRecord& frame : chain) {
    line("CalledBy=" + frame.name + "(" + std::to_string(frame.line) + ")");
  }
  return r;
}

void ERRORHANDL(Run& run, const Failure& failure, const std::vector<FrameRecord>& chain) {
  RunState& state = run.state();
  const std::string comments =
      std::string(";Please forward this file to ") + KV_SUPPORT_CONTACT + ". Thank you.\r\n;\r\n";
  const std::string record = error_record(state, failure, chain, run.sys().clock.today(),
                                          run.sys().clock.seconds_since_midnight());

  // The home directory may not be writable for this user; the report is never lost for it.
  std::vector<std::string> dirs = {home_dir(state)};
  // With both directories the same, a second attempt would only repeat the first.
  if (database_dir(state) != dirs.front()) dirs.push_back(database_dir(state));
  bool filed = false;
  for (const std::string& dir : dirs) {
    const std::string path = dir + "KORVALIN.ERR";
    run.STDOUT("! Runtime error detected, see file " + path);
    // Appended to, never emptied, so that records of runs at the same time do not overwrite
    // each other; an empty file gets the heading as a new one does.
    const bool is_new = run.fs().exists(path).no();
    auto opened = run.fs().open_append(path);
    if (!opened) {
      run.STDOUT(is_new ? "! Unable to create error-log file" : "! Unable to open error-log file");
      run.say_cause(opened.error());
      continue;
    }
    std::unique_ptr<platform::File> file = std::move(*opened);
    // The size, not `is_new`, decides on the heading, because another run may have created or
    // filled the file in the meantime. `is_new` only chooses the wording of a failed open.
    const auto size = file->size();
    if (!size) {
      run.STDOUT("! Unable to open error-log file");
      continue;
    }
    const std::string bytes = (*size > 0 ? std::string("\r\n") : comments) + record;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    filed = file->write({data, bytes.size()}).ok();
    if (!filed) run.STDOUT("! Error while writing");
    file.reset();
    // Reached after a failed write too: the next directory is not tried then, and `filed` stays
    // false, so the whole record is kept below.
    break;
  }
  if (!filed) {
    run.STDOUT("! The error report follows on standard error");
    // Standing alone, this copy takes the heading whatever the file held.
    state.UNFILEDREPORT = comments + record;
  }
  run.FILEIOERRO();
}

}  // namespace report
