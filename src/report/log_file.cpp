#include "report/log_file.h"

#include "base/version.h"
#include "codec/dates.h"

namespace report {

void LogFile::start_run() {
  header_date_.reset();  // "yesterday": the first line of the run gets a day header
  start_due_ = true;
}

void LogFile::add(std::string_view message, std::string_view levels, const platform::Date& today,
                  const std::string& time) {
  if (!header_date_ || !(*header_date_ == today)) {
    held_ += "\r\n----------  ";
    held_ += codec::kDayNames[static_cast<std::size_t>(today.weekday % 7)];
    held_ += " " + codec::STRZERO(today.day, 2) + " " +
             codec::kMonthNames[static_cast<std::size_t>(today.month - 1)] + " " +
             codec::STRZERO(today.year % 100, 2) + ", " + base::kVersionLine + "\r\n";
    header_date_ = today;
  }
  if (start_due_) {
    held_ += "+ " + time + "  Firing up Korvalin\r\n";
    start_due_ = false;
  }
  // The line's first character is searched plainly: an empty message begins with the line end.
  const char first = message.empty() ? '\r' : message.front();
  if (levels.find(first) != std::string_view::npos) {
    held_ += first;
    held_ += " " + time + " ";
    held_ += safe_to_display(message.substr(1));
    held_ += "\r\n";
  }
}

void LogFile::opened_as(std::unique_ptr<platform::File> file) {
  file_ = std::move(file);
  opened_ = true;
}

platform::Status LogFile::write_held() {
  const std::string text = std::move(held_);
  held_.clear();
  if (text.empty() || !file_) return {};  // closed at the end of the run: nothing more to log
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return file_->write({bytes, text.size()});
}

std::string safe_to_display(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return safe;
}

}  // namespace report
