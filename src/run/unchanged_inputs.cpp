#include "run/unchanged_inputs.h"

namespace run {

void note_input(Run& run, std::string what, const std::string& path) {
  run.state().inputs_read.push_back({std::move(what), path, run.fs().identity(path)});
}

bool inputs_unchanged(Run& run) {
  for (const NotedInput& input : run.state().inputs_read) {
    const platform::Result<platform::FileIdentity> now = run.fs().identity(input.path);
    if (input.identity && now && *now == *input.identity) continue;
    run.STDOUT("! " + input.what + " " + input.path + " changed while it was read, run again");
    // A file that cannot be looked at now (or could not be then) cannot be vouched for either.
    if (!input.identity) {
      run.say_cause(input.identity.error());
    } else if (!now) {
      run.say_cause(now.error());
    }
    return false;
  }
  return true;
}

}  // namespace run
