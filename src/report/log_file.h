#pragma once
// The log file: day headers, the start line and time-stamped message lines, in code page 437
// with CR LF line ends, only ever appended to. Its name is known only once the configuration has
// been read, so until the file is open the lines are held in memory; the first write after the
// open takes them along.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace report {

class LogFile {
 public:
  // The next line added is the run's first: a day header and the start line go ahead of it.
  void start_run();
  // Adds what one message brings to the lines held: the day header when today is not the date
  // of the last header, the start line when it is due, and the message line ("+ hh:mm:ss  text")
  // when the message's first character is among `levels`. `time` is "hh:mm:ss".
  void add(std::string_view message, std::string_view levels, const platform::Date& today,
           std::string_view time);
  bool holds_lines() const { return !held_.empty(); }

  // Opened in this run: also after close, so that a closed log is never opened again.
  bool opened() const { return opened_; }
  void opened_as(std::unique_ptr<platform::File> file);
  // Writes the lines held in one write and forgets them; once closed they are only forgotten.
  platform::Status write_held();
  void close() { file_.reset(); }

 private:
  std::unique_ptr<platform::File> file_;
  bool opened_ = false;
  std::string held_;
  std::optional<platform::Date> header_date_;
  bool start_due_ = false;
};

// The text with every control byte (00 to 1F and 7F) as "?", for the text files the tool writes:
// showing them with cat or tail -f must not let a tag from an input file drive the terminal.
std::string safe_to_display(std::string_view text);
// The same, appended to `out`.
void append_safe_to_display(std::string& out, std::string_view text);

}  // namespace report
