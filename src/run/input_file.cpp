/*
 * Looks a path up, takes its size and opens it, in that order; the first step that fails decides
 * the answer and supplies the error.
 */
#include "run/input_file.h"

#include <utility>

#include "run/unchanged_inputs.h"

namespace run {

InputFile open_input(Run& run, const std::string& path, std::string what) {
  platform::FileSystem& fs = run.fs();
  InputFile input;
  const platform::Existence present = fs.exists(path);
  if (present.no()) return input;
  // Set before the remaining checks, so the early returns below already carry kCannotOpen and need
  // only fill in the reason.
  input.answer = InputFile::Answer::kCannotOpen;
  if (present.cannot_tell()) {
    input.error = present.error;
    return input;
  }
  const platform::Result<std::uint64_t> size = fs.file_size(path);
  if (!size) {
    input.error = size.error();
    return input;
  }
  auto opened = fs.open_read(path);
  if (!opened) {
    input.error = opened.error();
    return input;
  }
  note_input(run, std::move(what), path);
  input.answer = InputFile::Answer::kOpen;
  input.file = std::move(*opened);
  input.size_bytes = *size;
  return input;
}

}  // namespace run
