#include "platform/file_system.h"

namespace platform {

std::string cause_text(const FsError& error) {
  std::string text;
  if (error.reason != nullptr) {
    text = error.reason;
  } else if (error.os_code != 0) {
    text = os_error_text(error.os_code);
  } else {
    text = "refused";
  }
  if (!error.path.empty()) text += " (" + error.path + ")";
  return text;
}

Result<FileIdentity> File::identity() {
  return FsError(FsError::Kind::kOther, 0, {}, "no file of its own");
}

}  // namespace platform
