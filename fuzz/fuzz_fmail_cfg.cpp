// Any FMAIL.CFG contents, of any size: the decoder must neither crash nor read outside the bytes.
#include <cstddef>
#include <cstdint>

#include "fmail/fmail_cfg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fmail::DecodedCfg decoded = fmail::decode_fmail_cfg(codec::Bytes(data, size), {});
  (void)decoded;
  return 0;
}
