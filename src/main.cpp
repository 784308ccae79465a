// The program: the host's files, clock, terminal and keyboard, handed to one run of the tool.
#include <cstdio>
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
  // Answered before the console is taken over, so not even the terminal's settings change.
  if (const std::optional<std::string> answer = app::immediate_answer(words, build)) {
    std::fputs(answer->c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 5;
  }
  app::Epilogue epilogue;
  int code = 0;
  {
    platform::HostSystem host(argc > 0 ? argv[0] : "");
    code = app::run_tool(host.system(), words, epilogue, build);
  }
  // The console is back as it was found: these lines are not painted over.
  std::fputs(epilogue.out.c_str(), stdout);
  std::fputs(epilogue.err.c_str(), stderr);
  std::fflush(stdout);
  return code;
}
