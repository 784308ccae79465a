// The user guide, the manual pages and the sample configurations say what the programs do: the
// settings come from the program's own table, the rest is compared between guide and page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "base/version.h"
#include "config/setting_parser.h"
#include "run/run_state.h"

namespace {

using Names = std::vector<std::string>;

// Reads in binary mode so that CR LF pairs arrive untouched, which the line-end check on the
// Windows sample depends on. A file that cannot be opened records a failure with its name, and the
// caller goes on with an empty text.
std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a text, without their CR LF or LF.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    // Without a further LF the rest of the text is the last line, and a final LF adds no empty
    // line after it: "a\r\n\nb" gives "a", "" and "b", and "a\n" gives just "a".
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// The lines from the heading to the next line that starts with `next`.
std::vector<std::string> section(const std::string& text, const std::string& heading,
                                 const std::string& next) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& line : lines_of(text)) {
    // This test stands before the heading is recognised because the heading itself begins with
    // `next`: "## Exit codes" also starts with "## " and would otherwise end its own section at
    // once.
    if (inside && line.starts_with(next)) break;
    if (line == heading) inside = true;
    if (inside) out.push_back(line);
  }
  EXPECT_FALSE(out.empty()) << heading;
  return out;
}

// The word between `before` at the start of the line and `after`, when it is all of `kind`.
std::string word_between(std::string_view line, std::string_view before, std::string_view after,
                         int (*kind)(int)) {
  if (!line.starts_with(before)) return "";
  line.remove_prefix(before.size());
  // Takes the longest run of `kind` and then insists on `after`, so a word with a foreign
  // character yields nothing instead of a part: with std::isdigit, "| 5 |" gives "5" but "| 5x |"
  // gives "".
  std::size_t n = 0;
  while (n < line.size() && kind(static_cast<unsigned char>(line[n]))) ++n;
  if (n == 0 || !line.substr(n).starts_with(after)) return "";
  return std::string(line.substr(0, n));
}

Names words_between(const std::vector<std::string>& lines, std::string_view before,
                    std::string_view after, int (*kind)(int)) {
  Names found;
  for (const std::string& line : lines) {
    std::string word = word_between(line, before, after, kind);
    if (!word.empty()) found.push_back(word);
  }
  return found;
}

// Manual-page lists: ".TP" and then ".B word".
Names tagged_paragraphs(const std::vector<std::string>& lines) {
  Names found;
  // Looks back one line, hence the start at 1. A ".B " line without ".TP" right before it is not a
  // list entry and is passed over; substr(3) drops the macro and its blank.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i - 1] == ".TP" && lines[i].starts_with(".B ")) found.push_back(lines[i].substr(3));
  }
  return found;
}

std::set<std::string> signal_names(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t at = text.find("SIG"); at != std::string::npos; at = text.find("SIG", at + 1)) {
    // Skips SIG inside a longer word. The bare letters SIG without capitals after them are dropped
    // below too, and a digit or small letter ends the name. The set makes order and repetition
    // irrelevant.
    if (at > 0 && std::isalnum(static_cast<unsigned char>(text[at - 1]))) continue;
    std::size_t end = at + 3;
    while (end < text.size() && std::isupper(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at + 3) found.insert(text.substr(at, end - at));
  }
  return found;
}

// Sorted, so that a list that names a key twice or misses one differs.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

Names setting_keys() {
  Names keys;
  for (const std::string_view key : config::setting_keys()) keys.emplace_back(key);
  return sorted(keys);
}

TEST(Documentation, TheGuideAndTheManualPageExplainEverySettingOnce) {
  const Names keys = setting_keys();
  // ASSERT stops here when the table gains or loses a setting, before the guide and the page are
  // compared with it.
  ASSERT_EQ(keys.size(), 17u);
  const auto guide = section(source_file("README.md"), "## Configuration (`KORVALIN.INI`)", "## ");
  EXPECT_EQ(sorted(words_between(guide, "| `", "` |", std::isupper)), keys) << "README.md";
  const auto page = lines_of(source_file("man/korvalin.1"));
  EXPECT_EQ(sorted(words_between(page, ".BR ", " \" (default: ", std::isupper)), keys)
      << "korvalin.1";
}

TEST(Documentation, TheSampleConfigurationsShowEverySetting) {
  for (const char* sample : {"packaging/KORVALIN.INI", "packaging/windows/KORVALIN.INI"}) {
    SCOPED_TRACE(sample);
    const auto lines = lines_of(source_file(sample));
    // A setting may be shown in force or commented out, as KEY= or "; KEY=". The set below lets a
    // sample do both, so the count of 1 means present, not written once.
    Names shown = words_between(lines, "", "=", std::isupper);
    for (const std::string& key : words_between(lines, "; ", "=", std::isupper))
      shown.push_back(key);
    const std::set<std::string> unique(shown.begin(), shown.end());
    for (const std::string& key : setting_keys()) EXPECT_EQ(unique.count(key), 1u) << key;
  }
}

TEST(Documentation, TheInstalledSamplesAreForAnInstalledProgram) {
  const std::string linux_sample = source_file("packaging/KORVALIN.INI");
  EXPECT_EQ(linux_sample.find("../build"), std::string::npos);
  EXPECT_NE(linux_sample.find("\nDATABASE=/var/lib/korvalin/\n"), std::string::npos);
  EXPECT_NE(linux_sample.find("FMAIL=C:\\BBS\\FMAIL"), std::string::npos) << "Windows paths too";
  const std::string windows_sample = source_file("packaging/windows/KORVALIN.INI");
  EXPECT_NE(windows_sample.find("\r\nFMAIL=C:\\BBS\\FMAIL\r\n"), std::string::npos);
  for (const std::string& line : lines_of(windows_sample)) {
    const std::size_t equals = line.find('=');
    // Only lines that open with a capital-letter key and "=" are examined, and only from the "="
    // on; comments may contain slashes.
    if (equals != std::string::npos && !word_between(line, "", "=", std::isupper).empty()) {
      EXPECT_EQ(line.find('/', equals), std::string::npos) << "Windows paths only: " << line;
    }
  }
  std::size_t bare_line_feeds = 0;
  for (std::size_t i = 0; i < windows_sample.size(); ++i) {
    // An LF counts as bare when no CR precedes it. At index 0 nothing can precede it, and testing
    // that first keeps i - 1 in range.
    if (windows_sample[i] == '\n' && (i == 0 || windows_sample[i - 1] != '\r')) ++bare_line_feeds;
  }
  EXPECT_EQ(bare_line_feeds, 0u) << "CR LF line ends for Notepad";
}

TEST(Documentation, TheGuideAndTheManualPagesGiveTheSameExitCodesAndSignals) {
  const std::string readme = source_file("README.md");
  const std::string page = source_file("man/korvalin.1");
  const auto guide_codes =
      words_between(section(readme, "## Exit codes", "## "), "| ", " |", std::isdigit);
  EXPECT_EQ(guide_codes, (Names{"0", "1", "5"}));  // 1: a dry run that would change MAREAS.DAT
  EXPECT_EQ(tagged_paragraphs(section(page, ".SH \"EXIT STATUS\"", ".SH ")), guide_codes);
  EXPECT_FALSE(signal_names(readme).empty());
  EXPECT_EQ(signal_names(page), signal_names(readme));

  const std::string lister_page = source_file("man/list_mareas.1");
  EXPECT_EQ(tagged_paragraphs(section(lister_page, ".SH \"EXIT STATUS\"", ".SH ")),
            (Names{"0", "1", "2"}));
}

// A heading's anchor as the Markdown renderers make it: lower case, blanks as "-", and nothing
// else but letters, digits, "-" and "_".
std::string anchor_of(std::string_view heading) {
  std::string out;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_') out += static_cast<char>(std::tolower(u));
    if (c == ' ') out += '-';
  }
  return out;
}

std::set<std::string> anchors_in(const std::string& text) {
  std::set<std::string> found;
  for (const std::string& line : lines_of(text)) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes > 0 && hashes != std::string::npos && line[hashes] == ' ')
      found.insert(anchor_of(line.substr(hashes + 1)));
  }
  return found;
}

// The user's guide and the developers' guide link to each other and to their own sections; a
// section moved or renamed leaves no link behind that leads nowhere.
TEST(Documentation, EveryLinkOfTheGuidesLeadsToAFileAndHeading) {
  const std::map<std::string, std::string> guides = {{"README.md", ""},
                                                     {"docs/DEVELOPING.md", "docs/"}};
  std::set<std::string> targets;
  for (const auto& [guide, dir] : guides) {
    const std::string text = source_file(guide);
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 1)) {
      const std::string link = text.substr(at + 2, text.find(')', at) - at - 2);
      if (link.starts_with("http")) continue;
      const std::size_t hash = link.find('#');
      std::string file = link.substr(0, hash);
      file = file.empty() ? guide
                          : std::filesystem::path(dir + file).lexically_normal().generic_string();
      targets.insert(file);
      SCOPED_TRACE(guide + ": " + link);
      ASSERT_TRUE(std::filesystem::exists(std::string(KV_SOURCE_DIR) + "/" + file));
      if (hash != std::string::npos) {
        EXPECT_EQ(anchors_in(source_file(file)).count(link.substr(hash + 1)), 1u);
      }
    }
  }
  EXPECT_EQ(targets.count("docs/DEVELOPING.md"), 1u) << "the README leads developers on";
  EXPECT_EQ(targets.count("README.md"), 1u);
  // The developers' parts live in their guide alone.
  const std::set<std::string> user_sections = anchors_in(source_file("README.md"));
  for (const char* section :
       {"code-map", "design-note-the-platform-layer", "building-for-windows"}) {
    EXPECT_EQ(user_sections.count(section), 0u) << section;
    EXPECT_EQ(anchors_in(source_file("docs/DEVELOPING.md")).count(section), 1u) << section;
  }
}

// Notepad's text: CR LF line ends, and plain ASCII that every code page shows alike.
TEST(Documentation, TheWindowsReadmeIsPlainTextForNotepad) {
  const std::string text = source_file("packaging/windows/README-Windows.txt");
  ASSERT_FALSE(text.empty());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << i;
    if (c == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
    }
  }
  EXPECT_TRUE(text.ends_with("\r\n"));
}

// The version the program reports, as the manual pages and the Windows version resource give it.
TEST(Documentation, TheVersionIsTheProgramsEverywhere) {
  const std::string version = base::cp437_to_utf8(base::kVersion);  // "1.00ß-2"
  std::string roff = version;
  roff.replace(roff.find("\xC3\x9F"), 2, "\\[ss]");
  for (const char* page : {"man/korvalin.1", "man/list_mareas.1"}) {
    EXPECT_NE(lines_of(source_file(page)).front().find("\"Korvalin " + roff + "\""),
              std::string::npos)
        << page;
  }
  const std::string resource = source_file("packaging/windows/program.rc.in");
  EXPECT_NE(resource.find("\"FileVersion\", \"" + version + "\""), std::string::npos);
  EXPECT_NE(resource.find("\"ProductVersion\", \"" + version + " (" + base::kCompDate + ")\""),
            std::string::npos);
}

}  // namespace
