/*
 * Maps one console key event to at most one key code, by asking in turn: is it a release, a
 * modifier, an Alt combination, a character. The order matters, because the earlier tests take out
 * events whose character field would mislead the later ones.
 */
#include "platform/windows/console_keys.h"

#include "base/cp437.h"
#include "platform/console/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

bool modifier_key(std::uint16_t vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
      return true;
    default:
      return false;
  }
}

int character_key(char16_t character) {
  // Halves of a pair never name a code-page-437 character.
  if (character >= 0xD800 && character < 0xE000) return kSequenceKey;
  const auto byte = base::cp437_from_unicode(character);
  return byte ? int{*byte} : kSequenceKey;
}

}  // namespace

std::optional<int> console_key(const ConsoleKeyEvent& event) {
  if (!event.key_down) {
    // A character typed as Alt plus numpad digits arrives with the release of Alt, so this one
    // release counts as a press.
    if (event.virtual_key == VK_MENU && event.character != 0) return character_key(event.character);
    return std::nullopt;
  }
  if (modifier_key(event.virtual_key)) return std::nullopt;
  const bool alt = (event.control_keys & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (event.control_keys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (alt && !ctrl) {
    // Tested by virtual key, which is the same for c and C; Alt with x falls to the next line and
    // gives kAltKey + 120.
    if (event.virtual_key == 'C') return kAltC;
    if (event.character >= 0x20 && event.character < 0x7F) return kAltKey + event.character;
    return kSequenceKey;
  }
  if (event.character != 0) return character_key(event.character);
  return kSequenceKey;
}

}  // namespace platform
