/*
 * Draws windows on the shared character screen and takes them off again, with one record per
 * window in windows_. Opening redraws the topmost open window's frame as inactive if it is style
 * 1, saves the cells about to be covered, and then draws; removal puts those cells back and
 * activates the next window down. Text passes through OUTTEXT, which wraps it, to W_WRLINE, which
 * places each line and moves the output position on. Text uses whatever colour the screen has, so
 * the frame and title routines put that colour back when they finish.
 */
#include "screen/window_stack.h"

#include <algorithm>
#include <string>

#include "base/text.h"

namespace screen {
namespace {

// Frame characters: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left.
constexpr std::string_view kFrame1 = "\xD5\xCD\xB8\xB3\xBE\xCD\xD4\xB3";
constexpr std::string_view kFrame2 = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
constexpr std::string_view kActive = "BG+/N,BG/G,N,N,BG/N";
constexpr std::string_view kInactive = "B/N,BG/G,N,N,BG/N";
constexpr std::string_view kTitleColors = "GR+/B,BG/G,N,N,BG/N";
constexpr std::string_view kStyle2Colors = "N/W,W/N,N,N,N/B";
constexpr std::string_view kMonochromeColors = "W/N,N/W,,,W/N";
// Same character as the top edge in kFrame1, since WINDOWTITL rebuilds that edge itself.
constexpr char kTopEdge = '\xCD';

using base::trim;

bool blank(std::string_view text) { return trim(text).empty(); }

// Restores the screen colour on every way out of a drawing routine.
class KeepColor {
 public:
  explicit KeepColor(screen::VirtualScreen& screen) : screen_(screen), saved_(screen.color()) {}
  ~KeepColor() { screen_.set_color(saved_); }
  KeepColor(const KeepColor&) = delete;
  KeepColor& operator=(const KeepColor&) = delete;

 private:
  screen::VirtualScreen& screen_;
  std::uint8_t saved_;
};

enum class ShadowKind { kColor, kMonochrome };

// The row count comes from the image size alone: with last_column 79 a row takes 160 bytes, so
// 4000 bytes make 25 rows.
std::optional<std::vector<std::uint8_t>> add_shadow(std::span<const std::uint8_t> image,
                                                    int last_column, int top, int left, int bottom,
                                                    int right, ShadowKind kind) {
  if (last_column < 0) return std::nullopt;
  const std::size_t row_bytes = 2 * (static_cast<std::size_t>(last_column) + 1);
  if (image.empty() || image.size() % row_bytes != 0) return std::nullopt;
  const int rows = static_cast<int>(image.size() / row_bytes);
  std::vector<std::uint8_t> copy(image.begin(), image.end());
  auto shade = [&](int row, int column) {
    // Shadow cells that fall outside the image are skipped, so no index leaves the copy.
    if (row < 0 || row >= rows || column < 0 || column > last_column) return;
    const std::size_t at = static_cast<std::size_t>(row) * row_bytes + 2 * column;
    if (kind == ShadowKind::kColor)
      copy[at + 1] = 0x08;  // dark grey on black, the character stays
    else
      copy[at] = 0xB1;  // the attribute stays
  };
  // The shadow lies one cell down and to the right: a window with top 5, left 10, bottom 10 and
  // right 50 shades column 51 in rows 6 to 10, then row 11 in columns 11 to 51.
  for (int row = top + 1; row <= bottom; ++row) shade(row, right + 1);
  for (int column = left + 1; column <= right + 1; ++column) shade(bottom + 1, column);
  return copy;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> SHADOW1(std::span<const std::uint8_t> image,
                                                 int last_column, int top, int left, int bottom,
                                                 int right) {
  return add_shadow(image, last_column, top, left, bottom, right, ShadowKind::kColor);
}

std::optional<std::vector<std::uint8_t>> SHADOW1BW(std::span<const std::uint8_t> image,
                                                   int last_column, int top, int left, int bottom,
                                                   int right) {
  return add_shadow(image, last_column, top, left, bottom, right, ShadowKind::kMonochrome);
}

void WindowStack::COLOR(std::string_view color_set, bool colored) {
  screen_.set_color(color_attr(colored ? color_set : kMonochromeColors));
}

std::vector<std::uint8_t> WindowStack::SAVESCR() const {
  return screen_.save(0, 0, screen_.last_row(), screen_.last_column());
}

void WindowStack::RESTSCR(std::span<const std::uint8_t> image) {
  screen_.restore(0, 0, screen_.last_row(), screen_.last_column(), image);
}

// The pointer leads into windows_, so it holds only until ADDWINDOW appends another entry.
const Window* WindowStack::open_window(int handle) const {
  if (handle < 1 || handle > static_cast<int>(windows_.size())) return nullptr;
  const Window& w = windows_[static_cast<std::size_t>(handle - 1)];
  return w.INUSE ? &w : nullptr;
}

Window* WindowStack::find_open(int handle) { return const_cast<Window*>(open_window(handle)); }

int WindowStack::topmost() const {
  for (int handle = static_cast<int>(windows_.size()); handle >= 1; --handle)
    if (windows_[static_cast<std::size_t>(handle - 1)].INUSE) return handle;
  return 0;
}

WindowStack::Rect WindowStack::covered(const Window& w) const {
  // Room is needed on both sides: a window touching just the right or just the bottom edge gets no
  // shadow. BOX3D makes the same test before it draws one.
  const bool shadow = w.RIGHT < screen_.last_column() && w.BOTTOM < screen_.last_row();
  return {w.TOP, w.LEFT, w.BOTTOM + (shadow ? 1 : 0), w.RIGHT + (shadow ? 1 : 0)};
}

void WindowStack::draw_frame(int left, int top, int right, int bottom, std::string_view chars) {
  const int inner = std::max(right - left - 1, 0);
  screen_.write(top, left, std::string(1, chars[0]) + std::string(inner, chars[1]) + chars[2]);
  for (int row = top + 1; row < bottom; ++row) {
    screen_.write(row, right, chars.substr(3, 1));
    screen_.write(row, left, chars.substr(7, 1));
  }
  screen_.write(bottom, left, std::string(1, chars[6]) + std::string(inner, chars[5]) + chars[4]);
}

int WindowStack::ADDWINDOW(int left, int top, int right, int bottom, bool colored,
                           std::string_view title, int style) {
  // Done before the save below, so the saved cells show the lower frame inactive; RMVWINDOW
  // therefore has to activate it again after restoring them.
  if (const int below = topmost(); below != 0 && open_window(below)->FRAMESTYLE == 1)
    DEACTWINDO(below);
  Window w;
  w.LEFT = left;
  w.TOP = top;
  w.RIGHT = right;
  w.BOTTOM = bottom;
  w.TITLE = std::string(trim(title));
  w.COLORED = colored;
  // Text runs from left + 2 to right - 2: between 10 and 50 that is columns 12 to 48, or 37
  // characters.
  w.TEXTWIDTH = right - left - 3;
  w.FRAMESTYLE = style;
  const Rect r = covered(w);
  w.SAVEDSCREEN = screen_.save(r.top, r.left, r.bottom, r.right);
  // Entries are appended and never erased, so the new size is the handle and older handles keep
  // their place.
  windows_.push_back(std::move(w));
  if (style != 0) BOX3D(left, top, right, bottom, colored, title, style);
  return static_cast<int>(windows_.size());
}

void WindowStack::BOX3D(int left, int top, int right, int bottom, bool colored,
                        std::string_view title, int style) {
  const KeepColor keep(screen_);
  if (style == 1 || style == 2) {
    COLOR(style == 1 ? kActive : kStyle2Colors, colored);
    screen_.fill(top + 1, left + 1, bottom - 1, right - 1, screen::Cell{' ', screen_.color()});
    screen_.move_cursor(top + 1, left + 1);
    draw_frame(left, top, right, bottom, style == 1 ? kFrame1 : kFrame2);
    // The fit is judged on the title as passed; the trimmed title is what gets written.
    if (style == 1 && static_cast<int>(title.size()) + 2 < right - left) {
      COLOR(kTitleColors, colored);
      const std::string shown = " " + std::string(trim(title)) + " ";
      screen_.write(top, right - static_cast<int>(shown.size()), shown);
    }
  }
  if (right < screen_.last_column() && bottom < screen_.last_row()) {
    // The image is taken after the frame is drawn, since RESTSCR writes back the whole screen and
    // an earlier image would wipe the frame out.
    const auto shaded =
        (colored ? SHADOW1 : SHADOW1BW)(SAVESCR(), screen_.last_column(), top, left, bottom, right);
    if (shaded) RESTSCR(*shaded);
  }
}

bool WindowStack::RMVWINDOW(int handle) {
  Window* w = find_open(handle);
  if (!w) return false;
  const Rect r = covered(*w);
  screen_.restore(r.top, r.left, r.bottom, r.right, w->SAVEDSCREEN);
  // Cleared before topmost is asked, which could otherwise find this same window again. The entry
  // itself stays, so other handles do not shift.
  w->INUSE = false;
  w->SAVEDSCREEN.clear();
  if (const int top = topmost(); top != 0 && open_window(top)->FRAMESTYLE == 1) ACTWINDOW(top);
  return true;
}

bool WindowStack::OUTTEXT(int handle, std::string_view text, int indent) {
  const Window* w = open_window(handle);
  if (!w) return false;
  const std::size_t width = w->TEXTWIDTH > 0 ? static_cast<std::size_t>(w->TEXTWIDTH) : 0;
  if (width == 0) return true;  // a window this narrow has no text area
  // An indent that fills the whole line would never shorten the rest: the loop could not end.
  const std::size_t indent_blanks =
      std::min(static_cast<std::size_t>(std::max(indent, 0)), width - 1);
  std::string rest(text);
  bool first_pass = true;
  // The first pass runs even for blank text, so an empty string still puts out one line.
  while (first_pass || !blank(rest)) {
    first_pass = false;
    std::string line;
    std::string tail;
    if (rest.size() > width) {
      line = rest.substr(0, width);
      tail = rest.substr(width);
      const std::size_t last_blank = line.rfind(' ');
      // Breaks only when something stands before the blank. With just the indent there, a break
      // would leave the same rest again and the loop would not end, so a long word is cut at
      // width.
      if (last_blank != std::string::npos && !blank(line.substr(0, last_blank))) {
        tail = line.substr(last_blank + 1) + tail;
        line.resize(last_blank);
      }
    } else {
      line = rest;
    }
    W_WRLINE(handle, line);
    // With width 10 and indent 2, "hello brave world" becomes three lines: hello, then brave and
    // world behind two blanks each.
    rest = std::string(indent_blanks, ' ') + std::string(trim(tail));
  }
  return true;
}

void WindowStack::W_WRLINE(int handle, std::string_view line) {
  Window* w = find_open(handle);
  if (!w || w->BOTTOM - w->TOP < 2) return;  // no text area to write into
  const int column = w->LEFT + w->OUTCOL + 2;
  int row = w->TOP + w->OUTLINE + 1;
  // With TOP 5 and BOTTOM 10 the text rows are 6 to 9. OUTLINE 4 gives row 10, so the area
  // scrolls, the line goes to row 9, and OUTLINE drops to 3 and ends at 4, ready to scroll again.
  if (row >= w->BOTTOM) {
    screen_.scroll_up(w->TOP + 1, w->LEFT + 2, w->BOTTOM - 1, w->RIGHT - 2);
    row = w->BOTTOM - 1;
    w->OUTLINE = row - w->TOP - 1;
  }
  // Kept inside the text area, so a line never overwrites the frame.
  const int room = std::max(w->RIGHT - 2 - column + 1, 0);
  screen_.write(row, column, line.substr(0, static_cast<std::size_t>(room)));
  ++w->OUTLINE;
}

bool WindowStack::WINDOWTITL(int handle, std::string_view title, std::string_view subtitle) {
  Window* w = find_open(handle);
  if (!w) return false;
  const KeepColor keep(screen_);
  const int span = w->RIGHT - w->LEFT - 2;
  std::string sub = blank(subtitle) ? "" : "\xB5 " + std::string(trim(subtitle)) + " \xC6";
  std::string tit = blank(title) ? "" : " " + std::string(trim(title)) + " ";
  if (static_cast<int>(sub.size() + tit.size()) > span) {
    sub.clear();
    tit.clear();
  }
  // The pieces exactly fill the columns between the corners, which covers any earlier title. With
  // LEFT 10, RIGHT 50 and no subtitle, the title Log takes 5 cells with its blanks: 34 edge
  // characters fill columns 11 to 44, the title 45 to 49.
  const int edge = std::max(span - static_cast<int>(sub.size() + tit.size()) + 1, 0);
  const std::string fill = sub + std::string(static_cast<std::size_t>(edge), kTopEdge);
  COLOR(kActive, w->COLORED);
  screen_.write(w->TOP, w->LEFT + 1, fill);
  COLOR(kTitleColors, w->COLORED);
  screen_.write(w->TOP, w->LEFT + 1 + static_cast<int>(fill.size()), tit);
  // Stored after drawing: the arguments may be views of these very fields.
  std::string new_title(trim(title));
  std::string new_subtitle(trim(subtitle));
  w->TITLE = std::move(new_title);
  w->SUBTITLE = std::move(new_subtitle);
  return true;
}

bool WindowStack::ACTWINDOW(int handle) {
  Window* w = find_open(handle);
  if (!w) return false;
  const KeepColor keep(screen_);
  COLOR(kActive, w->COLORED);
  draw_frame(w->LEFT, w->TOP, w->RIGHT, w->BOTTOM, kFrame1);
  const std::string title = w->TITLE;
  const std::string subtitle = w->SUBTITLE;
  // Has to follow draw_frame, which overwrites the whole top edge.
  WINDOWTITL(handle, title, subtitle);
  return true;
}

// TITLE and SUBTITLE stay in the record although the plain frame covers them on the screen, so
// ACTWINDOW can bring them back.
bool WindowStack::DEACTWINDO(int handle) {
  const Window* w = open_window(handle);
  if (!w) return false;
  const KeepColor keep(screen_);
  COLOR(kInactive, w->COLORED);
  draw_frame(w->LEFT, w->TOP, w->RIGHT, w->BOTTOM, kFrame1);
  return true;
}

}  // namespace screen
