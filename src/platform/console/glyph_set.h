#pragma once
// How the cells of the code-page-437 screen go out to a terminal in its own character set. In
// UTF-8 every glyph goes out as itself. In any other set a glyph goes out as its byte when the set
// has it, else as a fixed ASCII stand-in, so that every cell stays one byte and one column. Which
// set applies is the host's business; this only turns its answers into a table.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class GlyphSet {
 public:
  // A glyph's display width in columns as the terminal's locale has it (wcwidth); 0 and -1
  // (unknown) count as not 1.
  using Width = std::function<int(char32_t)>;
  // A glyph's byte in a character set of one byte per character; nullopt when the set lacks it.
  using ByteOf = std::function<std::optional<std::uint8_t>(char32_t)>;

  // UTF-8, every glyph one column wide.
  GlyphSet();
  // UTF-8, with the widths the locale gives.
  static GlyphSet utf8(const Width& width);
  // A set of one byte per character. A byte that would be a control character is not taken.
  // Without `width` every glyph the set has is one column wide.
  static GlyphSet single_byte(const ByteOf& byte_of, const Width& width = {});
  // Plain ASCII: every glyph beyond it as its stand-in.
  static GlyphSet ascii();

  bool is_utf8() const { return utf8_; }
  // What goes out for a cell holding `byte`.
  std::string_view bytes(std::uint8_t byte) const {
    const Entry& e = entries_[byte];
    return {e.bytes.data(), e.length};
  }
  // False when the terminal may take the glyph for other than one column: whoever places glyphs
  // by column must place the cursor again after it.
  bool one_column(std::uint8_t byte) const { return entries_[byte].one_column; }
  void append(std::string& out, std::uint8_t byte) const { out += bytes(byte); }
  // A whole line of code-page-437 text.
  std::string encode(std::string_view text) const;
  // The same, appended to `out`: runs of bytes that go out as themselves are copied whole.
  void append_encoded(std::string& out, std::string_view text) const;
  // The most bytes that encoding `characters` characters takes.
  std::size_t most_bytes(std::size_t characters) const { return characters * (utf8_ ? 3 : 1); }

 private:
  bool as_itself(std::uint8_t byte) const {
    const Entry& e = entries_[byte];
    return e.length == 1 && static_cast<std::uint8_t>(e.bytes[0]) == byte;
  }

  struct Entry {
    std::array<char, 3> bytes{};  // every glyph lies in the basic plane: at most 3 in UTF-8
    std::uint8_t length = 0;
    bool one_column = true;
  };
  bool utf8_ = true;
  // Every printable ASCII byte stands for itself (in every set a host gives): runs of them are
  // found sixteen bytes at a time.
  bool ascii_as_itself_ = true;
  void note_ascii();
  std::array<Entry, 256> entries_;
};

}  // namespace platform
