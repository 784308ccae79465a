#pragma once
// Framed, titled windows stacked on the virtual screen. Each window remembers the screen it
// covers and puts it back when removed; handles are 1-based positions in the window list and
// stay valid for the whole run.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/color_set.h"
#include "screen/virtual_screen.h"

namespace screen {

struct Window {
  int LEFT = 0;
  int TOP = 0;
  int RIGHT = 0;
  int BOTTOM = 0;
  int OUTCOL = 0;
  int OUTLINE = 0;
  std::string COLORSPEC = "BG/N,BG/G,N,N,BG/N";
  std::string TITLE;
  std::string SUBTITLE;
  std::vector<std::uint8_t> SAVEDSCREEN;
  bool COLORED = false;
  int TEXTWIDTH = 0;
  bool INUSE = true;
  int FRAMESTYLE = 1;
};

class WindowStack {
 public:
  explicit WindowStack(screen::VirtualScreen& screen) : screen_(screen) {}

  // Opens a window on top of the others (style 0 no frame, 1 double-edged with title, 2 single
  // frame) and returns its handle; an open style-1 window below is drawn inactive.
  int ADDWINDOW(int left, int top, int right, int bottom, bool colored, std::string_view title,
                int style = 1);
  // Puts back the screen under the window (shadow included) and reactivates the new topmost
  // style-1 window. False, and nothing drawn, when the handle is not an open window.
  bool RMVWINDOW(int handle);
  // Writes text into the text area in the current colour, wrapped at TEXTWIDTH: a line breaks
  // at its last blank, a longer word is cut hard, continuation lines are trimmed and indented
  // by `indent` blanks (at most TEXTWIDTH - 1). False when the window is not open.
  bool OUTTEXT(int handle, std::string_view text, int indent);
  // One line at the output position, scrolling the text area first when it is full; the line
  // is cut at the text area's right edge. Does nothing for a window that is not open.
  void W_WRLINE(int handle, std::string_view line);
  // Rewrites the top edge: subtitle at the left, title at the right end; both are left off
  // when they do not fit side by side.
  bool WINDOWTITL(int handle, std::string_view title, std::string_view subtitle);
  // Frame, title (left off when too long) and shadow (where the window leaves room for it).
  void BOX3D(int left, int top, int right, int bottom, bool colored, std::string_view title,
             int style);
  // Redraw an open window's frame as active (with title and subtitle) or inactive (without).
  bool ACTWINDOW(int handle);
  bool DEACTWINDO(int handle);
  // Sets the screen colour to the set's first pair, or to white on black when not colored.
  void COLOR(std::string_view color_set, bool colored);
  std::vector<std::uint8_t> SAVESCR() const;  // the whole screen as (character, attribute) pairs
  void RESTSCR(std::span<const std::uint8_t> image);

  // The window of a handle when it is open, else null.
  const Window* open_window(int handle) const;
  screen::VirtualScreen& screen() { return screen_; }

 private:
  int topmost() const;  // handle of the last open window, 0 when none is open
  Window* find_open(int handle);
  // The rectangle a window covers on the screen now: one cell more to the right and below
  // when it has room for a shadow there.
  struct Rect {
    int top, left, bottom, right;
  };
  Rect covered(const Window& w) const;
  void draw_frame(int left, int top, int right, int bottom, std::string_view chars);

  screen::VirtualScreen& screen_;
  std::vector<Window> windows_;
};

// A copy of a whole-screen image with the shadow of the window added: attributes set to dark
// grey on black (SHADOW1) or characters set to 0xB1 (SHADOW1BW). Nullopt when the image does not
// match the screen width and rows implied by its size.
std::optional<std::vector<std::uint8_t>> SHADOW1(std::span<const std::uint8_t> image,
                                                 int last_column, int top, int left, int bottom,
                                                 int right);
std::optional<std::vector<std::uint8_t>> SHADOW1BW(std::span<const std::uint8_t> image,
                                                   int last_column, int top, int left, int bottom,
                                                   int right);

}  // namespace screen
