/*
 * Keeps a per-thread stack of frames, pushed and popped by Frame, and copies it when an exception
 * starts to unwind them.
 */
#include "report/trace.h"

#include <exception>

namespace report {
namespace {

thread_local std::vector<FrameRecord> frames;
thread_local std::vector<FrameRecord> captured;
thread_local bool capture_taken = false;

}  // namespace

Frame::Frame(const char* name, int line) : uncaught_at_entry_(std::uncaught_exceptions()) {
  // A new routine starting means no failure is unwinding any more: forget an old snapshot.
  if (uncaught_at_entry_ == 0) capture_taken = false;
  frames.push_back({name, line});
}

Frame::~Frame() {
  // A count above the one at entry means an exception is leaving this frame; the flag stops outer
  // frames, unwound later, from replacing the fuller chain.
  if (std::uncaught_exceptions() > uncaught_at_entry_ && !capture_taken) {
    captured.assign(frames.rbegin(), frames.rend());
    capture_taken = true;
  }
  frames.pop_back();
}

void mark_line(int line) {
  if (!frames.empty()) frames.back().line = line;
}

std::vector<FrameRecord> current_chain() { return {frames.rbegin(), frames.rend()}; }

std::vector<FrameRecord> failure_chain() {
  return capture_taken ? captured : std::vector<FrameRecord>{};
}

void clear_failure_chain() {
  captured.clear();
  capture_taken = false;
}

}  // namespace report
