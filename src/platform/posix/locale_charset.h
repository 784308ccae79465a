#pragma once
// The character set of the user's locale, as the glyph table the terminal output uses.
#include <string>

#include "platform/console/glyph_set.h"

namespace platform {

// Reads the locale the environment names (LC_ALL, LC_CTYPE, LANG, as the C library resolves
// them) and builds the table for its character set, with the locale's glyph widths. The
// process's own locale is left as it was. An unknown locale counts as the C locale.
GlyphSet locale_glyph_set();

// The table for a character set named as nl_langinfo(CODESET) names it ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968"); a set the C library cannot convert to counts as plain ASCII.
GlyphSet glyph_set_for_codeset(const std::string& codeset, const GlyphSet::Width& width = {});

}  // namespace platform
