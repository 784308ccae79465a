#pragma once
// Everything of the host that the tool uses, as one bundle handed down to the logic.
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/system_info.h"
#include "platform/terminal.h"

namespace platform {

struct System {
  FileSystem& fs;
  Clock& clock;
  Keyboard& keys;
  Terminal& terminal;
  SystemInfo& info;
};

}  // namespace platform
