// Any FMAIL.AR contents, header included: the reader must neither crash nor read outside its
// buffer, whatever record count and record size the header claims.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fmail/fmail_ar_reader.h"
#include "support/fake_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  support::FakeSystem fake;
  fake.terminal.plain_mode = true;
  fake.fs.put("FMAIL/FMAIL.AR", std::string(reinterpret_cast<const char*>(data), size));
  area::AreaList areas;
  try {
    run::Run run(fake.sys);
    fmail::read_fmail_ar(run, "FMAIL\\", "msgbase/hudson/", areas);
  } catch (const report::ExitRequest&) {
  }
  return 0;
}
