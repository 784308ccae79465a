/*
 * Feeds single console key events to console_key and compares the key code that comes out. An
 * event holds whether the key went down, the virtual key, the character typed and the state of the
 * modifier keys. Characters come out in code page 437, keys without a usable character as
 * kSequenceKey, and events that type nothing as an empty result.
 */
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include "platform/console/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/windows/win32.h"

namespace {

using platform::console_key;
using platform::ConsoleKeyEvent;

constexpr std::uint32_t kLeftAlt = LEFT_ALT_PRESSED;
constexpr std::uint32_t kLeftCtrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;  // as Windows reports it

// The same keys as a terminal's bytes give on other hosts, break keys above all.
TEST(ConsoleKeys, KeyPressesBecomeTheToolsKeyCodes) {
  struct Case {
    const char* what;
    ConsoleKeyEvent event;
    std::optional<int> key;
  };
  const Case cases[] = {
      {"Ctrl-C", {true, 'C', 3, kLeftCtrl}, platform::kCtrlC},
      {"Alt-C", {true, 'C', u'c', kLeftAlt}, platform::kAltC},
      {"Alt-Shift-C", {true, 'C', u'C', kLeftAlt | SHIFT_PRESSED}, platform::kAltC},
      {"Alt-C typing nothing", {true, 'C', 0, RIGHT_ALT_PRESSED}, platform::kAltC},
      {"Alt-X", {true, 'X', u'x', kLeftAlt}, platform::kAltKey + 'x'},
      {"Alt-F4", {true, VK_F4, 0, kLeftAlt}, platform::kSequenceKey},
      {"AltGr-Q types @ on a German layout", {true, 'Q', u'@', kAltGr}, '@'},
      {"Enter", {true, VK_RETURN, 13, 0}, 13},
      {"Escape", {true, VK_ESCAPE, 27, 0}, platform::kEscape},
      {"a", {true, 'A', u'a', 0}, 'a'},
      {"Shift-A", {true, 'A', u'A', SHIFT_PRESSED}, 'A'},
      {"a with caps lock", {true, 'A', u'A', CAPSLOCK_ON}, 'A'},
      {"sharp s", {true, VK_OEM_4, u'\u00DF', 0}, 0xE1},
      {"euro sign, not in the code page", {true, 'E', u'\u20AC', kAltGr}, platform::kSequenceKey},
      {"half of a pair", {true, 0, u'\xD83D', 0}, platform::kSequenceKey},
      {"cursor up", {true, VK_UP, 0, ENHANCED_KEY}, platform::kSequenceKey},
      {"F1", {true, VK_F1, 0, 0}, platform::kSequenceKey},
      {"Shift alone", {true, VK_SHIFT, 0, SHIFT_PRESSED}, std::nullopt},
      {"Ctrl alone", {true, VK_CONTROL, 0, kLeftCtrl}, std::nullopt},
      {"Alt alone", {true, VK_MENU, 0, kLeftAlt}, std::nullopt},
      {"release of a", {false, 'A', u'a', 0}, std::nullopt},
      {"release of Ctrl-C", {false, 'C', 3, kLeftCtrl}, std::nullopt},
      {"Alt+numpad 1 3 0 typed", {false, VK_MENU, u'\u00E9', 0}, 0x82},
      {"release of Alt", {false, VK_MENU, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares optionals, so "no key" differs from every key code, 0 included.
    EXPECT_EQ(console_key(c.event), c.key);
  }
}

}  // namespace
