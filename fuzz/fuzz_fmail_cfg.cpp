// Any FMAIL.CFG contents: the reader must neither crash nor read outside its buffer. The input is
// cut or padded to the one size the reader accepts, so that every input reaches the fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fmail/fmail_cfg_reader.h"
#include "support/fake_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bytes.resize(fmail::kFmailCfgSize, '\0');
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.fs.put("FMAIL/FMAIL.CFG", std::move(bytes));
  config::GroupTables groups;
  area::AreaList areas;
  std::string hudson_path;
  try {
    run::Run run(fake.sys);
    fmail::read_fmail_cfg(run, "FMAIL\\", groups, areas, hudson_path);
  } catch (const report::ExitRequest&) {
  }
  return 0;
}
