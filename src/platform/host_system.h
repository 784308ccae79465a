#pragma once
// The real host the program runs on, as the System bundle the logic takes: its files, clock,
// system facts, console and keyboard. Each host has its own implementation (posix/, windows/),
// picked when building; nothing above this layer asks which one it got.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/system.h"

namespace platform {

class HostSystem {
 public:
  // Takes over the console: terminal mode when standard output is a terminal, plain lines
  // otherwise; termination requests become a pending break key. One per process at a time.
  // `command` is the name the program was started by, for hosts that cannot tell the program
  // file otherwise.
  explicit HostSystem(std::string command = {});
  // Puts the console back exactly as it was found.
  ~HostSystem();
  HostSystem(const HostSystem&) = delete;
  HostSystem& operator=(const HostSystem&) = delete;

  System& system();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The running program file, as the run's system facts give it, for what is answered before the
// console is taken over; `command` as for HostSystem. Empty when it cannot be found for sure.
std::string program_path(const std::string& command);

// Text in UTF-8 for standard output or standard error, as the host shows text: on a Windows
// console through its wide-character functions, so that the console's code page plays no part;
// into a file or pipe as bytes, with CR LF line ends on Windows. False when the output failed.
bool write_standard_output(std::string_view text);
bool write_standard_error(std::string_view text);

// The host's file system alone, for tools and tests that need no console.
std::unique_ptr<FileSystem> host_file_system();

// The command-line words after the program name: the bytes of `argv` where those are what the
// system passed (normally UTF-8, which paths take as they are); where `argv` holds a conversion
// of it (Windows' ANSI code page), the command line re-read, each word in code page 437, or in
// UTF-8 when the code page lacks one of its letters, so that a path still names its file.
std::vector<std::string> command_words(int argc, char** argv);

}  // namespace platform
