#pragma once
// EXIT never returns: it unwinds to the entry point, which writes the closing lines and ends
// the run with the code. Only the entry point catches this.
namespace run {

struct ExitRequest {
  int code;
  bool summary;
};

}  // namespace run
