#pragma once
// Turns the console's key events into the tool's key codes, as key_decoder does for the bytes
// of a terminal: the same codes for the same keys on both hosts.
#include <cstdint>
#include <optional>

namespace platform {

// The parts of a console key event (KEY_EVENT_RECORD) that tell the key.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;          // UTF-16, 0 when the key types none
  std::uint32_t control_keys = 0;  // the dwControlKeyState bits
};

// Ctrl-C (character 3) is kCtrlC; Alt with C is kAltC, Alt with another printable character
// kAltKey plus it (AltGr, which Windows reports as Ctrl and Alt, types characters as usual);
// a character is its code-page-437 byte; a key that types nothing, or a character the code
// page lacks, is kSequenceKey. Nullopt for events that are no key press: releases (except the
// release of Alt that ends an Alt+numpad character) and the modifier keys themselves.
std::optional<int> console_key(const ConsoleKeyEvent& event);

}  // namespace platform
