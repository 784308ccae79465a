// The program: the host's files, clock, terminal and keyboard, handed to one run of the tool.
#include <optional>
#include <string>
#include <vector>

#include "app/main_routine.h"
#include "platform/host_system.h"

#ifndef KV_DEFAULT_DATABASE
#define KV_DEFAULT_DATABASE ""
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> words = platform::command_words(argc, argv);
  const app::BuildDefaults build{KV_DEFAULT_DATABASE};
  const std::string command = argc > 0 ? argv[0] : "";
  // Answered before the console is taken over, so not even the terminal's settings change.
  if (const std::optional<std::string> answer =
          app::immediate_answer(words, build, platform::program_path(command))) {
    return platform::write_standard_output(*answer) ? 0 : 5;
  }
  app::Epilogue epilogue;
  int code = 0;
  {
    platform::HostSystem host(command);
    code = app::run_tool(host.system(), words, epilogue, build);
  }
  // The console is back as it was found: these lines are not painted over.
  platform::write_standard_output(epilogue.out);
  platform::write_standard_error(epilogue.err);
  return code;
}
