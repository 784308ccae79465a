#include "platform/console/glyph_set.h"

#include "base/cp437.h"
#include "base/text.h"

namespace platform {

GlyphSet::GlyphSet() {
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    base::append_cp437_utf8(utf8, static_cast<std::uint8_t>(b));
    Entry& e = entries_[static_cast<std::size_t>(b)];
    e.length = static_cast<std::uint8_t>(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) e.bytes[i] = utf8[i];
  }
  note_ascii();
}

void GlyphSet::note_ascii() {
  ascii_as_itself_ = true;
  for (int b = 0x20; b < 0x7F; ++b)
    ascii_as_itself_ = ascii_as_itself_ && as_itself(static_cast<std::uint8_t>(b));
}

GlyphSet GlyphSet::utf8(const Width& width) {
  GlyphSet set;
  if (width) {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      set.entries_[byte].one_column = width(base::cp437_glyph(byte)) == 1;
    }
  }
  return set;
}

GlyphSet GlyphSet::single_byte(const ByteOf& byte_of, const Width& width) {
  GlyphSet set;
  set.utf8_ = false;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char32_t glyph = base::cp437_glyph(byte);
    Entry& e = set.entries_[byte];
    e.length = 1;
    const std::optional<std::uint8_t> own = byte_of(glyph);
    if (own && *own >= 0x20 && *own != 0x7F) {
      e.bytes[0] = static_cast<char>(*own);
      e.one_column = !width || width(glyph) == 1;
    } else {
      e.bytes[0] = base::cp437_stand_in(byte);
      e.one_column = true;
    }
  }
  set.note_ascii();
  return set;
}

GlyphSet GlyphSet::ascii() {
  return single_byte([](char32_t glyph) -> std::optional<std::uint8_t> {
    if (glyph < 0x80) return static_cast<std::uint8_t>(glyph);
    return std::nullopt;
  });
}

std::string GlyphSet::encode(std::string_view text) const {
  std::string out;
  out.reserve(most_bytes(text.size()));
  append_encoded(out, text);
  return out;
}

void GlyphSet::append_encoded(std::string& out, std::string_view text) const {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t plain_end = ascii_as_itself_ ? base::first_unplain(text, at, true) : at;
    while (plain_end < text.size() && as_itself(static_cast<std::uint8_t>(text[plain_end])))
      ++plain_end;
    out.append(text.substr(at, plain_end - at));
    if (plain_end == text.size()) break;
    append(out, static_cast<std::uint8_t>(text[plain_end]));
    at = plain_end + 1;
  }
}

}  // namespace platform
