#include "report/trace.h"

#include <exception>

namespace report {
namespace {

// A frame while it lives holds its routine's name as given (a literal): routines that run once
// per record or block must not copy it. The chain becomes FrameRecords only when it is asked for.
struct LiveFrame {
  const char* name;
  int line;
};

thread_local std::vector<LiveFrame> frames;
thread_local std::vector<FrameRecord> captured;
thread_local bool capture_taken = false;

// The live frames, innermost first.
std::vector<FrameRecord> chain_now() {
  std::vector<FrameRecord> chain;
  chain.reserve(frames.size());
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) chain.push_back({f->name, f->line});
  return chain;
}

}  // namespace

Frame::Frame(const char* name, int line) : uncaught_at_entry_(std::uncaught_exceptions()) {
  // A new routine starting means no failure is unwinding any more: forget an old snapshot.
  if (uncaught_at_entry_ == 0) capture_taken = false;
  frames.push_back({name, line});
}

Frame::~Frame() {
  if (std::uncaught_exceptions() > uncaught_at_entry_ && !capture_taken) {
    captured = chain_now();
    capture_taken = true;
  }
  frames.pop_back();
}

void mark_line(int line) {
  if (!frames.empty()) frames.back().line = line;
}

std::vector<FrameRecord> current_chain() { return chain_now(); }

std::vector<FrameRecord> failure_chain() {
  return capture_taken ? captured : std::vector<FrameRecord>{};
}

void clear_failure_chain() {
  captured.clear();
  capture_taken = false;
}

}  // namespace report
