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

#include "platform/virtual_screen.h"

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

// Attribute byte of the first colour pair of a colour set ("GR+/B,BG/G,..." gives yellow on
// blue); unknown names count as black.
std::uint8_t color_attr(std::string_view color_set);

class Windows {
 public:
  explicit Windows(platform::VirtualScreen& screen) : screen_(screen) {}

  int ADDWINDOW(int left, int top, int right, int bottom, bool colored, std::string_view title,
                int style = 1);
  bool RMVWINDOW(int handle);
  bool OUTTEXT(int handle, std::string_view text, int indent);
  void W_WRLINE(int handle, std::string_view line);
  bool WINDOWTITL(int handle, std::string_view title, std::string_view subtitle);
  bool LINEUP(int handle);
  void BOX3D(int left, int top, int right, int bottom, bool colored, std::string_view title,
             int style);
  bool ACTWINDOW(int handle);
  bool DEACTWINDO(int handle);
  // Sets the screen colour to the set's first pair, or to white on black when not colored.
  void COLOR(std::string_view color_set, bool colored);
  std::vector<std::uint8_t> SAVESCR() const;
  void RESTSCR(std::span<const std::uint8_t> image);

  // The window of a handle when it is open, else null.
  const Window* open_window(int handle) const;
  platform::VirtualScreen& screen() { return screen_; }

 private:
  platform::VirtualScreen& screen_;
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
