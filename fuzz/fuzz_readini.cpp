// Any configuration file: READINI must neither crash nor read outside its buffers. A few
// environment variables are set so that references in the input can expand.
#include <cstddef>
#include <cstdint>
#include <string>

#include "run/run.h"
#include "support/fake_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.info.environment = {{"OS", "OS2"}, {"TEMP", "C:\\TMP"}, {"X", "Y"}};
  fake.fs.put("KORVALIN.INI", std::string(reinterpret_cast<const char*>(data), size));
  config::Settings settings;
  config::GroupTables groups;
  try {
    run::Run run(fake.sys);
    (void)run.read_configuration("KORVALIN.INI", settings, groups);
  } catch (const report::ExitRequest&) {
  }
  return 0;
}
