/*
 * Checks how areas are recognised in the 405-byte records of an area file, how their tags are
 * normalised, and how the areas of an old and a new file are paired by tag. Matching is run in two
 * ways that must agree: match_areas on two finished lists, and an AreaStore filled from the old
 * file with an AreaMatcher fed the new one, whose finish() gives the result. The helpers build
 * records and whole files, and cut the files into pieces, because the bytes may arrive split
 * anywhere.
 */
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

// The entry is taken by value because its attributes are replaced by the flags worked out from it;
// the caller's entry stays as it was.
std::string record(area::AreaEntry e) {
  e.ATTRIBUTES = concord::record_flags(e);
  return concord::build_record(e, {}, {});
}

// A view of exactly one record: the string must hold at least 405 bytes and outlive the view.
concord::RecordBytes bytes_of(const std::string& record) {
  return concord::RecordBytes(reinterpret_cast<const std::uint8_t*>(record.data()), 405);
}

std::span<const std::uint8_t> bytes_of_file(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

// An area record whose tag field holds `tag` as given, blanks and letter case and all.
std::string record_tagged(const std::string& tag) {
  std::string r = record(area("OTHER"));
  // The tag must fit the 60 characters. The length byte at 344 counts the blanks and zero bytes
  // given with it, so they reach the reader as part of the tag, while the padding added here lies
  // past the length. The field fills 345 to 404, the end of the record.
  std::string field = tag;
  field.resize(60, ' ');
  r[344] = static_cast<char>(tag.size());
  r.replace(345, 60, field);
  return r;
}

// A file with the areas on their boards and fillers in between.
std::string file_of(const Areas& areas) {
  std::string file;
  for (const BoardArea& a : areas) {
    // The size divided by 405, plus 1, is the board of the next record. For areas on boards 1, 2
    // and 5 the loop adds fillers for 3 and 4. The areas have to come in rising board order, since
    // an area whose board is already passed would simply be put at the end.
    while (file.size() / 405 + 1 < a.board)
      file += record(concord::no_area_defined(static_cast<std::uint32_t>(file.size() / 405 + 1)));
    file += record_tagged(a.tag);
  }
  return file;
}

// `bytes` handed on in pieces of `piece` bytes.
template <typename Add>
void in_pieces(const std::string& bytes, std::size_t piece, Add add) {
  // The last piece is shorter when the size is no multiple of the piece, so the pieces together
  // give the bytes exactly once.
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    add(bytes_of_file(bytes).subspan(at, std::min(piece, bytes.size() - at)));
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
  // The fillers are told from real areas by their flags and not by their text, so each kind of
  // filler has a case of its own.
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
    // The raw bytes and the parsed record are two ways to the same answer and must not drift
    // apart.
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
  // A zero byte counts as fill only at the end. At the start it is no blank, so it stays, and so
  // does the blank behind it, even when leading blanks are ignored. The strings with zero bytes
  // are given their length, or they would end at the first one.
  const Case cases[] = {
      {"fido.Sysop", "FIDO.SYSOP", "FIDO.SYSOP"},
      {std::string("FIDO \0 \0", 8), "FIDO", "FIDO"},
      {"  lead  ", "  LEAD", "LEAD"},
      {"IN  SIDE", "IN  SIDE", "IN  SIDE"},
      {std::string("\0 TAG", 5), std::string("\0 TAG", 5), std::string("\0 TAG", 5)},
      {"   ", "", ""},
      // Padded to a stored field of 60: the fill is looked at a word at a time.
      {"fido.sysop" + std::string(50, ' '), "FIDO.SYSOP", "FIDO.SYSOP"},
      {"A" + std::string(20, '\0') + std::string(39, ' '), "A", "A"},
      {"EIGHT.CH" + std::string(16, ' '), "EIGHT.CH", "EIGHT.CH"},
      {"SEVEN.C" + std::string(17, ' '), "SEVEN.C", "SEVEN.C"},
      {"  NINE.CHAR" + std::string(16, '\0'), "  NINE.CHAR", "NINE.CHAR"},
      {std::string(60, ' '), "", ""},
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
  // The length byte decides where the text ends: 4 cuts FIDO.SYSOP to FIDO, and 200 is held to the
  // 60 characters of the field.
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

TEST(AreaMatching, TheStoreHoldsTheAreasWithTheirBoardsWhateverPiecesTheBytesComeIn) {
  std::string file;
  for (const area::AreaEntry& e :
       {area("A"), concord::no_area_defined(2), area("B"), concord::reserved_for_area()})
    file += record(e);
  // Fillers are not listed but still count as boards, so B, the third record, is on board 3.
  const Areas want = {{"A", 1}, {"B", 3}};
  EXPECT_EQ(concord::areas_of(bytes_of_file(file)), want);

  // Pieces of 404 and 406 bytes shift the cut by one byte each time, and 1000 bytes hold two whole
  // records and 190 bytes of a third.
  for (const std::size_t piece : {1u, 7u, 404u, 405u, 406u, 1000u}) {
    SCOPED_TRACE(piece);
    concord::AreaStore store;
    in_pieces(file, piece, [&](auto bytes) { store.scan(bytes); });
    EXPECT_EQ(store.untaken(), want);
    EXPECT_EQ(store.records(), 4u);
    EXPECT_TRUE(store.whole());
  }

  // The four whole records make 1,620 bytes, and the 100 bytes behind them belong to a fifth. It
  // adds neither an area nor a record, and whole() is what tells the caller about it.
  concord::AreaStore cut;
  cut.scan(bytes_of_file(file + record(area("C")).substr(0, 100)));
  EXPECT_EQ(cut.untaken(), want) << "a record cut short is no area";
  EXPECT_EQ(cut.records(), 4u);
  EXPECT_FALSE(cut.whole());
}

TEST(AreaMatching, AreasAreMatchedByTagInOrderOfOccurrence) {
  struct Case {
    const char* what;
    Areas was, now;
    // A pair is the tag, the old board and the new board.
    Pairs same, moved;
    Areas added, gone;
  };
  // Tags pair by occurrence and not by board. With DUP on 1 and 2 before and on 2, 3 and 4 now,
  // the pairs are 1 to 2 and 2 to 3, and 4 is new, although board 2 holds a DUP in both files.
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
      {"in order, then out of order",
       {{"A", 1}, {"B", 2}, {"A", 3}, {"C", 4}},
       {{"A", 1}, {"B", 2}, {"C", 3}, {"A", 4}, {"NEW", 5}},
       {{"A", 1, 1}, {"B", 2, 2}},
       {{"C", 4, 3}, {"A", 3, 4}},
       {{"NEW", 5}},
       {}},
      {"new after every old area",
       {{"A", 1}},
       {{"A", 1}, {"A", 2}},
       {{"A", 1, 1}},
       {},
       {{"A", 2}},
       {}},
      {"letter case and trailing fill do not count, the new file's spelling is kept",
       {{std::string("fido.sysop \0 ", 13), 3}, {"Echo", 5}},
       {{"FIDO.Sysop", 4}, {"ECHO  ", 5}},
       {{"ECHO  ", 5, 5}},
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
      {"duplicates in any letter case, among other tags",
       {{"Dup", 1}, {"A", 2}, {"DUP", 3}, {"B", 4}, {"dup", 5}},
       {{"DUP", 2}, {"dup", 3}, {"B", 4}, {"A", 6}},
       {{"dup", 3, 3}, {"B", 4, 4}},
       {{"DUP", 1, 2}, {"A", 2, 6}},
       {},
       {{"dup", 5}}},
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

    // The run's way: the old file stored, the new one matched as its records go out, in pieces
    // that cut records anywhere. Trailing fill is no part of a tag read from a file.
    for (const std::size_t piece : {405u, 1u, 404u, 406u, 1000u}) {
      SCOPED_TRACE(piece);
      // A fresh store for each piece size, because matching takes areas out of it and a used one
      // would report them as new.
      concord::AreaStore old;
      in_pieces(file_of(c.was), piece, [&](auto bytes) { old.scan(bytes); });
      concord::AreaMatcher matcher(old);
      in_pieces(file_of(c.now), piece, [&](auto bytes) { matcher.add(bytes); });
      const concord::AreaChanges changes = matcher.finish();
      // Here the unmoved areas are only a number, while match_areas lists them as pairs.
      EXPECT_EQ(changes.same, c.same.size());
      EXPECT_EQ(changes.moved, c.moved);
      EXPECT_EQ(changes.added, c.added);
      EXPECT_EQ(changes.gone, c.gone);
    }
  }
}

// The index of many tags, several of them prefixes of others, each held three times: every ask
// takes the next area of its tag, in board order, whatever the letter case.
TEST(AreaMatching, TheStoreHandsEachAreaOutOnceAmongManyTags) {
  concord::AreaStore store;
  // TAG1 is on boards 1, 1001 and 2001. TAG0 gets the multiples of 1000, so its first board is
  // 1000 and not 0, which the expected value below allows for.
  for (std::uint64_t board = 1; board <= 3000; ++board)
    store.add("TAG" + std::to_string(board % 1000), board);
  for (std::uint64_t round = 0; round < 3; ++round)
    for (std::uint64_t k = 0; k < 1000; ++k)
      ASSERT_EQ(store.board(*store.take("tag" + std::to_string(k))),
                (k == 0 ? 1000 : k) + round * 1000);
  // All three areas of TAG1 are taken by now. TAG is the beginning of each stored tag but was not
  // stored itself, so a search that stops at a prefix would fail here.
  EXPECT_EQ(store.take("TAG1"), std::nullopt);
  EXPECT_EQ(store.take("TAG"), std::nullopt);
  EXPECT_EQ(store.untaken(), Areas{});
  EXPECT_EQ(concord::AreaStore().take("TAG1"), std::nullopt);
}

TEST(AreaMatching, TheCountsAndAMoveReadAsOneLineEach) {
  // C stays on 4, A and B change places, N1 and N2 are new and OLD is gone.
  const AreaMatch m = concord::match_areas({{"A", 1}, {"B", 2}, {"OLD", 3}, {"C", 4}},
                                           {{"B", 1}, {"A", 2}, {"C", 4}, {"N1", 5}, {"N2", 6}});
  EXPECT_EQ(concord::match_counts(m), "1 areas on the same board, 2 moved, 2 new, 1 gone");
  ASSERT_EQ(m.moved.size(), 2u);
  // Moves are listed by new board, so B, now on 1, comes before A.
  EXPECT_EQ(concord::moved_text(m.moved[0]), "Area B moved from board 2 to board 1");
}

}  // namespace
