#pragma once
// The line reader of the configuration file: delivers the file line by line through one buffer
// of at most 32,000 bytes that is refilled while its lines are used up, so a file of any size is
// read in bounded memory. Every read is announced as a detail message.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "report/messages.h"

namespace config {

// One line of the file: `text` in code page 437, as every text of the tool; `utf8`, for a line
// an editor wrote in UTF-8, the line as the file spells it, which names files on any host.
struct Line {
  std::string text;
  std::optional<std::string> utf8;
};

class LineReader {
 public:
  // `size_bytes` is the file's size from its directory entry: this many bytes are read.
  LineReader(report::Messages& out, platform::File& file, std::uint64_t size_bytes);

  // The next line without its line end, or nullopt once no line is left. A line ends at a line
  // feed; a carriage return right before it belongs to the line end (so both DOS and Unix
  // files read alike), a lone carriage return is part of the line. Ctrl-Z is dropped only from
  // a last line that has no line end. A byte-order mark at the start of the file is skipped, and
  // a line that is UTF-8 with non-ASCII characters comes back in code page 437 beside its UTF-8
  // spelling; other lines come back byte for byte. A line that has no line end within the
  // 32,000 bytes beginning with it, while the file goes on, is reported as corrupt and ends the
  // reading. A file that begins with a UTF-16 byte-order mark (Notepad's "Unicode") is read as
  // UTF-16, little- or big-endian as the mark says, and its lines come back as UTF-8 lines do.
  // A short read is reported ("! Error while reading, exiting..." and its cause) and ends the
  // reading too, with failed() true.
  std::optional<Line> READLINE();
  // A read came up short: the file was not read whole.
  bool failed() const { return failed_; }

 private:
  // Appends the next part of the file to the buffer, as much as fits. False once a short read
  // has been reported.
  bool FILLBUFFER();

  report::Messages& out_;
  platform::File& file_;
  std::uint64_t unread_bytes_;
  std::string buffer_;
  std::size_t read_at_ = 0;    // 0-based start of the next line in buffer_
  bool at_file_start_ = true;  // nothing read yet
  bool failed_ = false;
  // For a UTF-16 file: each part read is turned into UTF-8 as it arrives.
  struct Utf16;
  std::shared_ptr<Utf16> utf16_;
};

}  // namespace config
