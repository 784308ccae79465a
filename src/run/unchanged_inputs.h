#pragma once
// The input files as the run read them. Before the run replaces anything, each must still be
// the file it read: a file rewritten meanwhile (FMail saving its setup, another run's input)
// would give a result that is neither the old setup nor the new one.
#include <string>

#include "run/run.h"

namespace run {

// Notes the file at `path`, just opened for reading, as an input of the run; `what` names it as
// its messages do ("FMail area-configuration").
void note_input(Run& run, std::string what, const std::string& path);

// True when every input noted is still the file it was. Otherwise says which one changed
// ("! FMail area-configuration NAME changed while it was read, run again") and is false.
bool inputs_unchanged(Run& run);

}  // namespace run
