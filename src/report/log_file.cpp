#include "report/log_file.h"

#include "base/text.h"
#include "base/version.h"
#include "codec/dates.h"

namespace report {

void LogFile::start_run() {
  header_date_.reset();  // "yesterday": the first line of the run gets a day header
  start_due_ = true;
}

void LogFile::add(std::string_view message, std::string_view levels, const platform::Date& today,
                  std::string_view time) {
  if (!header_date_ || !(*header_date_ == today)) {
    held_ += "\r\n----------  ";
    held_ += codec::kDayNames[static_cast<std::size_t>(today.weekday % 7)];
    held_ += " " + codec::STRZERO(today.day, 2) + " " +
             codec::kMonthNames[static_cast<std::size_t>(today.month - 1)] + " " +
             codec::STRZERO(today.year % 100, 2) + ", " + base::kVersionLine + "\r\n";
    header_date_ = today;
  }
  if (start_due_) {
    held_ += "+ ";
    held_ += time;
    held_ += "  Firing up Korvalin\r\n";
    start_due_ = false;
  }
  // The line's first character is searched plainly: an empty message begins with the line end.
  const char first = message.empty() ? '\r' : message.front();
  if (levels.find(first) != std::string_view::npos) {
    held_ += first;
    held_ += ' ';
    held_ += time;
    held_ += ' ';
    append_safe_to_display(held_, message.substr(1));
    held_ += "\r\n";
  }
}

void LogFile::opened_as(std::unique_ptr<platform::File> file) {
  file_ = std::move(file);
  opened_ = true;
}

platform::Status LogFile::write_held() {
  if (held_.empty() || !file_) {  // closed at the end of the run: nothing more to log
    held_.clear();
    return {};
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(held_.data());
  const platform::Status written = file_->write({bytes, held_.size()});
  held_.clear();  // the capacity stays for the next line
  return written;
}

std::string safe_to_display(std::string_view text) {
  std::string safe;
  append_safe_to_display(safe, text);
  return safe;
}

void append_safe_to_display(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += text;
  for (std::size_t at = base::first_unplain(text, 0, false); at < text.size();
       at = base::first_unplain(text, at + 1, false))
    out[start + at] = '?';
}

}  // namespace report
