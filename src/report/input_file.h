#pragma once
// Every file the tool reads (the configuration file, FMAIL.CFG, FMAIL.AR) is opened the same
// way: looked up, its size taken from its directory entry, then opened read-only and shared with
// other programs. Each reader gives its own messages for the three answers.
//
// The inputs as the run read them: before the run replaces anything, each must still be the file
// it read. A file rewritten meanwhile (FMail saving its setup, another run's input) would give a
// result that is neither the old setup nor the new one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "report/messages.h"

namespace report {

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

class Inputs {
 public:
  explicit Inputs(platform::FileSystem& fs) : fs_(fs) {}

  // Opens `path` for reading. A look-up that cannot tell whether the file is there, or a size
  // that cannot be read, is never taken for a missing or an empty file: it is kCannotOpen, with
  // the system's reason. Reports nothing. An opened file is noted under `what`, the name its
  // messages give it ("FMail area-configuration").
  InputFile open(const std::string& path, std::string what);

  // True when every input noted is still the file it was. Otherwise says which one changed
  // ("! FMail area-configuration NAME changed while it was read, run again") and is false.
  bool unchanged(Messages& out) const;

 private:
  // A file the run read, as it was when opened (or why the host could not tell).
  struct Noted {
    std::string what;  // as its messages name it
    std::string path;
    platform::Result<platform::FileIdentity> identity;
  };

  platform::FileSystem& fs_;
  std::vector<Noted> noted_;
};

}  // namespace report
