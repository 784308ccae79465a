#include "concord/area_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "concord/fillers.h"
#include "concord/record_writer.h"

namespace {

using concord::AreaMatch;
using concord::BoardArea;
using Areas = std::vector<BoardArea>;
using Pairs = std::vector<AreaMatch::Pair>;

area::AreaEntry area(const std::string& tag) {
  area::AreaEntry e;
  e.TAG = tag;
  e.COMMENT = tag + " area";
  e.ACTIVE = true;
  return e;
}

std::string record(area::AreaEntry e) {
  e.ATTRIBUTES = concord::record_flags(e);
  return concord::build_record(e, {}, {});
}

concord::RecordBytes bytes_of(const std::string& record) {
  return concord::RecordBytes(reinterpret_cast<const std::uint8_t*>(record.data()), 405);
}

std::span<const std::uint8_t> bytes_of_file(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

TEST(AreaMatching, AnAreaIsAnActiveRecordThatIsNoDirectory) {
  area::AreaEntry netmail = area("NETMAIL");
  netmail.GROUPNO = 0;
  netmail.ATTRIBUTES = 0x21;
  area::AreaEntry directory = area("Local areas");
  directory.ISDIR = true;
  struct Case {
    const char* what;
    area::AreaEntry entry;
    bool want;
  };
  const Case cases[] = {
      {"echo area", area("FIDO.SYSOP"), true},
      {"netmail board", netmail, true},
      {"directory record", directory, false},
      {"no area defined", concord::no_area_defined(4), false},
      {"reserved for directory", concord::reserved_for_directory(), false},
      {"reserved for an area", concord::reserved_for_area(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string r = record(c.entry);
    EXPECT_EQ(concord::is_area(bytes_of(r)), c.want);
    EXPECT_EQ(concord::is_area(concord::parse_record(r)), c.want);
  }
}

TEST(AreaMatching, TheTagKeyIsUpperCaseWithoutTrailingFillAndLeadingBlanksOnlyWhenAsked) {
  using concord::LeadingBlanks;
  struct Case {
    std::string tag;
    std::string counted;  // leading blanks count
    std::string ignored;  // leading blanks ignored
  };
  const Case cases[] = {
      {"fido.Sysop", "FIDO.SYSOP", "FIDO.SYSOP"},
      {std::string("FIDO \0 \0", 8), "FIDO", "FIDO"},
      {"  lead  ", "  LEAD", "LEAD"},
      {"IN  SIDE", "IN  SIDE", "IN  SIDE"},
      {std::string("\0 TAG", 5), std::string("\0 TAG", 5), std::string("\0 TAG", 5)},
      {"   ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(concord::tag_key(c.tag), c.counted);
    EXPECT_EQ(concord::tag_key(c.tag, LeadingBlanks::kIgnored), c.ignored);
  }
}

TEST(AreaMatching, TheTagIsTheTextAtItsLengthWithoutTrailingBlanksAndZeroBytes) {
  struct Case {
    const char* what;
    std::uint8_t length;
    std::string field;  // the 60 characters after the length byte
    std::string want;
  };
  const Case cases[] = {
      {"as written", 10, "FIDO.SYSOP", "FIDO.SYSOP"},
      {"letter case kept", 10, "fido.Sysop", "fido.Sysop"},
      {"trailing blanks", 12, "FIDO.SYSOP  ", "FIDO.SYSOP"},
      {"trailing zero bytes", 13, std::string("FIDO.SYSOP\0 \0", 13), "FIDO.SYSOP"},
      {"leading blank kept", 5, " LEAD", " LEAD"},
      {"past its length", 4, "FIDO.SYSOP", "FIDO"},
      {"a length byte beyond the field", 200, std::string(60, 'X'), std::string(60, 'X')},
      {"empty", 0, "FIDO", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string r = record(area("OTHER"));
    std::string field = c.field;
    field.resize(60, ' ');
    r[344] = static_cast<char>(c.length);
    r.replace(345, 60, field);
    EXPECT_EQ(concord::area_tag(bytes_of(r)), c.want);
    EXPECT_EQ(concord::area_tag(concord::parse_record(r)), c.want);
  }
}

TEST(AreaMatching, TheScannerGivesTheAreasWithTheirBoardsWhateverPiecesTheBytesComeIn) {
  std::string file;
  for (const area::AreaEntry& e :
       {area("A"), concord::no_area_defined(2), area("B"), concord::reserved_for_area()})
    file += record(e);
  const Areas want = {{"A", 1}, {"B", 3}};
  EXPECT_EQ(concord::areas_of(bytes_of_file(file)), want);

  for (const std::size_t piece : {1u, 7u, 404u, 405u, 406u, 1000u}) {
    SCOPED_TRACE(piece);
    concord::AreaScanner scanner;
    for (std::size_t at = 0; at < file.size(); at += piece)
      scanner.add(bytes_of_file(file).subspan(at, std::min(piece, file.size() - at)));
    EXPECT_EQ(scanner.areas(), want);
    EXPECT_EQ(scanner.records(), 4u);
    EXPECT_TRUE(scanner.whole());
  }

  concord::AreaScanner cut;
  cut.add(bytes_of_file(file + record(area("C")).substr(0, 100)));
  EXPECT_EQ(cut.areas(), want) << "a record cut short is no area";
  EXPECT_EQ(cut.records(), 4u);
  EXPECT_FALSE(cut.whole());
}

TEST(AreaMatching, AreasAreMatchedByTagInOrderOfOccurrence) {
  struct Case {
    const char* what;
    Areas was, now;
    Pairs same, moved;
    Areas added, gone;
  };
  const Case cases[] = {
      {"same boards",
       {{"A", 1}, {"B", 2}},
       {{"A", 1}, {"B", 2}},
       {{"A", 1, 1}, {"B", 2, 2}},
       {},
       {},
       {}},
      {"moved, in new board order",
       {{"A", 1}, {"B", 2}, {"C", 3}},
       {{"C", 1}, {"A", 2}, {"B", 5}},
       {},
       {{"C", 3, 1}, {"A", 1, 2}, {"B", 2, 5}},
       {},
       {}},
      {"new and gone",
       {{"A", 1}, {"GONE", 2}},
       {{"A", 1}, {"NEW", 2}},
       {{"A", 1, 1}},
       {},
       {{"NEW", 2}},
       {{"GONE", 2}}},
      {"letter case and trailing fill do not count, the new file's spelling is kept",
       {{"fido.sysop", 3}},
       {{"FIDO.Sysop", 4}},
       {},
       {{"FIDO.Sysop", 3, 4}},
       {},
       {}},
      {"a leading blank counts",
       {{" LEAD", 1}},
       {{"LEAD", 1}},
       {},
       {},
       {{"LEAD", 1}},
       {{" LEAD", 1}}},
      {"duplicates: first with first, second with second",
       {{"DUP", 1}, {"DUP", 2}},
       {{"DUP", 2}, {"DUP", 3}, {"DUP", 4}},
       {},
       {{"DUP", 1, 2}, {"DUP", 2, 3}},
       {{"DUP", 4}},
       {}},
      {"a duplicate dropped is the later one",
       {{"DUP", 1}, {"X", 2}, {"DUP", 3}},
       {{"DUP", 1}, {"X", 2}},
       {{"DUP", 1, 1}, {"X", 2, 2}},
       {},
       {},
       {{"DUP", 3}}},
      {"empty files", {}, {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AreaMatch m = concord::match_areas(c.was, c.now);
    EXPECT_EQ(m.same, c.same);
    EXPECT_EQ(m.moved, c.moved);
    EXPECT_EQ(m.added, c.added);
    EXPECT_EQ(m.gone, c.gone);
  }
}

TEST(AreaMatching, TheCountsAndAMoveReadAsOneLineEach) {
  const AreaMatch m = concord::match_areas({{"A", 1}, {"B", 2}, {"OLD", 3}, {"C", 4}},
                                           {{"B", 1}, {"A", 2}, {"C", 4}, {"N1", 5}, {"N2", 6}});
  EXPECT_EQ(concord::match_counts(m), "1 areas on the same board, 2 moved, 2 new, 1 gone");
  ASSERT_EQ(m.moved.size(), 2u);
  EXPECT_EQ(concord::moved_text(m.moved[0]), "Area B moved from board 2 to board 1");
}

}  // namespace
