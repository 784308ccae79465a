#pragma once
// Every file the tool reads (the configuration file, FMAIL.CFG, FMAIL.AR) is opened the same
// way: looked up, its size taken from its directory entry, then opened read-only and shared with
// other programs. Each reader gives its own messages for the three answers.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "run/run.h"

namespace run {

struct InputFile {
  enum class Answer {
    kMissing,     // no such file (a directory of that name is none either)
    kCannotOpen,  // perhaps there, but it could not be looked at, measured or opened
    kOpen,
  };
  Answer answer = Answer::kMissing;
  platform::FsError error{};             // why, for kCannotOpen
  std::unique_ptr<platform::File> file;  // for kOpen; closed when dropped
  std::uint64_t size_bytes = 0;          // for kOpen

  bool missing() const { return answer == Answer::kMissing; }
  bool open() const { return answer == Answer::kOpen; }
};

// Opens `path` for reading. A look-up that cannot tell whether the file is there, or a size that
// cannot be read, is never taken for a missing or an empty file: it is kCannotOpen, with the
// system's reason. Reports nothing. An opened file is noted as an input of the run under `what`,
// the name its messages give it ("FMail area-configuration"), so that a file rewritten before
// the run replaces anything is refused.
InputFile open_input(Run& run, const std::string& path, std::string what);

}  // namespace run
