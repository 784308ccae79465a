// Any FMAIL.AR contents, header included: the decoder must neither crash nor read outside the
// bytes, whatever record count and record size the header claims.
#include <cstddef>
#include <cstdint>

#include "fmail/fmail_ar_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fmail::DecodedAr decoded =
      fmail::decode_fmail_ar(codec::Bytes(data, size), "msgbase/hudson/");
  (void)decoded;
  return 0;
}
