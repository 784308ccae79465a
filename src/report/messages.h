#pragma once
// The narrow way a stage speaks: the readers, the setting lines, the planner and the pass say
// their messages here, not through the whole run, so that each can be called and tested with
// bytes and a recorder alone. The run implements it by showing and logging each message.
//
// What may unwind: any STDOUT may end the run (a break key, a log file that fails) by throwing
// ExitRequest, which unwinds to the entry point; nothing else catches it. So whatever a stage
// holds while it speaks (an open file, a replacement not yet committed, a database) is held by an
// object whose destructor lets it go, never by hand.
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace report {

// Thrown by EXIT (and so by a message that ends the run); only the entry point catches it, writes
// the closing lines and ends the run with the code.
struct ExitRequest {
  int code;
  bool summary;
};

// What a stage came to, as the exit code it gives the run.
enum class [[nodiscard]] Result : int{
    kDone = 0,
    kDiffers = 1,  // a dry run whose result differs from the file it would replace
    kFailed = 5,   // a failure, already reported
};

inline int exit_code(Result result) { return static_cast<int>(result); }

// True when every character is a blank or a message class character ("-+#$?!"); an empty text
// passes. DISPLEVELS and LOGLEVELS are such texts.
bool CHECKLVL(std::string_view levels);

class Messages {
 public:
  // Shows and logs the message, code page 437 byte for byte: a path in it (which the host or a
  // UTF-8 configuration line may spell in UTF-8) is made code page 437 where it enters the
  // message, by base::shown_path.
  virtual void STDOUT(std::string_view message) = 0;
  // The "- Cause: " line that follows a "!" message about a file the system refused.
  void say_cause(const platform::FsError& error);
  // The same after a message that names no file: the cause names `path` where the system named
  // no other.
  void say_cause(platform::FsError error, const std::string& path);

 protected:
  ~Messages() = default;
};

}  // namespace report
