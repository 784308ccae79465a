#include "report/input_file.h"

#include <utility>

#include "base/cp437.h"

namespace report {

InputFile Inputs::open(const std::string& path, std::string what) {
  InputFile input;
  const platform::Existence present = fs_.exists(path);
  if (present.no()) return input;
  input.answer = InputFile::Answer::kCannotOpen;
  if (present.cannot_tell()) {
    input.error = present.error;
    return input;
  }
  const platform::Result<std::uint64_t> size = fs_.file_size(path);
  if (!size) {
    input.error = size.error();
    return input;
  }
  auto opened = fs_.open_read(path);
  if (!opened) {
    input.error = opened.error();
    return input;
  }
  // The file read, taken from the handle: a name that changes meanwhile cannot slip another
  // file in between.
  noted_.push_back({std::move(what), path, (*opened)->identity()});
  input.answer = InputFile::Answer::kOpen;
  input.file = std::move(*opened);
  input.size_bytes = *size;
  return input;
}

bool Inputs::unchanged(Messages& out) const {
  for (const Noted& input : noted_) {
    const platform::Result<platform::FileIdentity> now = fs_.identity(input.path);
    if (input.identity && now && *now == *input.identity) continue;
    out.STDOUT("! " + input.what + " " + base::shown_path(input.path) +
               " changed while it was read, run again");
    // A file that cannot be looked at now (or could not be then) cannot be vouched for either.
    if (!input.identity) {
      out.say_cause(input.identity.error());
    } else if (!now) {
      out.say_cause(now.error());
    }
    return false;
  }
  return true;
}

}  // namespace report
