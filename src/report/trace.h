#pragma once
// The call chain that the error report quotes. Each routine the report can name keeps a frame
// with its name and the line it is executing; when a failure unwinds the stack, the innermost
// frame takes a snapshot of the whole chain before it is popped, so the report shows the chain
// as it was at the moment of the failure.
#include <string>
#include <vector>

namespace report {

struct FrameRecord {
  std::string name;  // upper case, at most 10 characters
  int line = 0;
};

class Frame {
 public:
  // `name` is kept as given: a literal, or text that outlives the frame.
  Frame(const char* name, int line);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  int uncaught_at_entry_;
};

// Frames active now, innermost first.
std::vector<FrameRecord> current_chain();
// Marks the line being executed in the innermost frame: the routine's own line, or, in a helper
// that keeps no frame of its own, the line of the helper that its routine is executing.
void mark_line(int line);
// The chain captured when the failure now being handled started to unwind (innermost first);
// empty when no frame was unwound.
std::vector<FrameRecord> failure_chain();
void clear_failure_chain();

}  // namespace report

#define KV_ROUTINE(name) ::report::Frame kv_frame_(name, __LINE__)
#define KV_LINE() ::report::mark_line(__LINE__)
