#pragma once
// An operation that failed where no caller expects a result code (the database layer
// above all). The entry point turns it into a runtime error report.
#include <stdexcept>
#include <string>

namespace base {

// The class of a failure, as the error report's GenCode line shows it.
enum class GenCode : int {
  kArgument = 1,
  kBound = 2,
  kMemory = 5,
  kOpen = 21,
  kCreate = 20,
  kRead = 23,
  kWrite = 24,
  kCorruption = 32,
  kShared = 40,  // in use by another process
  kInternal = 99,
};

class Error : public std::runtime_error {
 public:
  Error(const std::string& description, GenCode gen_code, std::string operation = "",
        int os_code = 0)
      : std::runtime_error(description),
        gen_code_(gen_code),
        operation_(std::move(operation)),
        os_code_(os_code) {}
  GenCode gen_code() const { return gen_code_; }
  const std::string& operation() const { return operation_; }
  int os_code() const { return os_code_; }

 private:
  GenCode gen_code_;
  std::string operation_;
  int os_code_;
};

}  // namespace base
