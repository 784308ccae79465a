#pragma once
// The report of unexpected failures: a record appended to KORVALIN.ERR in the program directory,
// or in the database directory when the program directory takes none, or else kept for
// standard error.
#include <exception>
#include <string>
#include <vector>

#include "report/trace.h"
#include "run/run.h"

namespace run {

struct Failure {
  std::string Description;
  int Severity = 2;  // 1 and below a warning, 2 and above an error
  int OsCode = 0;
  std::string Operation;
  int GenCode = 0;
};

// What an exception that nobody expected says about itself.
Failure describe(std::exception_ptr failure);

// The record as appended to the report file (without the leading empty line or comment lines).
std::string error_record(const RunState& state, const Failure& failure,
                         const std::vector<report::FrameRecord>& chain, const platform::Date& today,
                         double seconds_since_midnight);

// Reports the failure on the screen and in KORVALIN.ERR, then ends the run through FILEIOERRO.
[[noreturn]] void ERRORHANDL(Run& run, const Failure& failure,
                             const std::vector<report::FrameRecord>& chain);

}  // namespace run
