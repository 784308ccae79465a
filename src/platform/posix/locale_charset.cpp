#include "platform/posix/locale_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cwchar>

#include "base/cp437.h"
#include "base/text.h"

namespace platform {
namespace {

bool names_utf8(const std::string& name) {
  const std::string upper = base::upper(name);
  return upper == "UTF-8" || upper == "UTF8";
}

// Converts single glyphs from UTF-8 into a character set through the C library.
class Converter {
 public:
  explicit Converter(const std::string& codeset) : cd_(iconv_open(codeset.c_str(), "UTF-8")) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The glyph's byte when the set holds it as exactly one byte.
  std::optional<std::uint8_t> byte_of(char32_t glyph) {
    std::string in;
    base::append_utf8(in, glyph);
    char out[8];
    char* in_at = in.data();
    std::size_t in_left = in.size();
    char* out_at = out;
    std::size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for each glyph
    const std::size_t done = iconv(cd_, &in_at, &in_left, &out_at, &out_left);
    // A set with shift states may add bytes to get back to its initial state.
    if (done != static_cast<std::size_t>(-1)) iconv(cd_, nullptr, nullptr, &out_at, &out_left);
    // A non-zero count means some glyph went out as a substitute, which is not the glyph.
    if (done != 0 || in_left != 0 || out_at - out != 1) return std::nullopt;
    return static_cast<std::uint8_t>(out[0]);
  }

 private:
  iconv_t cd_;
};

}  // namespace

GlyphSet glyph_set_for_codeset(const std::string& codeset, const GlyphSet::Width& width) {
  if (names_utf8(codeset)) return GlyphSet::utf8(width);
  Converter converter(codeset);
  if (!converter.ok()) return GlyphSet::ascii();
  return GlyphSet::single_byte([&](char32_t glyph) { return converter.byte_of(glyph); }, width);
}

GlyphSet locale_glyph_set() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  std::setlocale(LC_CTYPE, "");  // when the environment names no usable locale, C stays
  const std::string codeset = nl_langinfo(CODESET);
  GlyphSet set = glyph_set_for_codeset(
      codeset, [](char32_t glyph) { return ::wcwidth(static_cast<wchar_t>(glyph)); });
  std::setlocale(LC_CTYPE, saved.c_str());
  return set;
}

}  // namespace platform
