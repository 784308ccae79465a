#include "fmail/area_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AreaLayouts, EachRecordSizeMatchesTheOneRowThatWritesIt) {
  struct Case {
    std::uint64_t record_size;
    const char* want;  // null: no layout
    std::uint64_t links;
  };
  const Case cases[] = {
      {.record_size = 1024, .want = "FMail 1.2x", .links = 0},
      {.record_size = 1152, .want = "FMail 1.4x-2.x", .links = 64},
      {.record_size = 1162, .want = "FMail 1.4x-2.x", .links = 65},
      {.record_size = 3072, .want = "FMail 1.4x-2.x", .links = 256},
      {.record_size = 0, .want = nullptr, .links = 0},
      {.record_size = 512, .want = nullptr, .links = 0},
      {.record_size = 1142, .want = nullptr, .links = 0},
      {.record_size = 1153, .want = nullptr, .links = 0},
      {.record_size = 3082, .want = nullptr, .links = 0},
      {.record_size = 1025, .want = nullptr, .links = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record_size);
    const std::optional<fmail::LayoutMatch> match = fmail::layout_for(c.record_size);
    ASSERT_EQ(match.has_value(), c.want != nullptr);
    if (!match) continue;
    EXPECT_EQ(match->row->name, c.want);
    EXPECT_EQ(match->export_links, c.links);
  }
}

TEST(AreaLayouts, NoTwoRowsMatchTheSameSize) {
  for (std::uint64_t size = 0; size <= 65535; ++size) {
    int rows = 0;
    for (const fmail::AreaLayout& l : fmail::kAreaLayouts) {
      const std::uint64_t beyond = size >= l.fixed_size ? size - l.fixed_size : 1;
      const bool matches = size >= l.fixed_size &&
                           (l.link_size == 0 ? beyond == 0
                                             : beyond % l.link_size == 0 &&
                                                   beyond / l.link_size >= l.min_links &&
                                                   beyond / l.link_size <= l.max_links);
      rows += matches ? 1 : 0;
    }
    ASSERT_LE(rows, 1) << size;
    ASSERT_EQ(rows == 1, fmail::layout_for(size).has_value()) << size;
  }
}

// The fields of a row do not overlap, in whatever order the row keeps them.
TEST(AreaLayouts, FieldsOfARowDoNotOverlap) {
  for (const fmail::AreaLayout& l : fmail::kAreaLayouts) {
    SCOPED_TRACE(std::string(l.name));
    struct Span {
      const char* name;
      std::size_t from, size;
    };
    const std::vector<Span> fields = {
        {"tag", l.tag, fmail::kTagSize},
        {"comment", l.comment, fmail::kCommentSize},
        {"flag word", l.flag_word, 2},
        {"base kind", l.base_kind, 1},
        {"path", l.path, fmail::kPathSize},
        {"board", l.board, 2},
        {"origin", l.origin, fmail::kOriginSize},
        {"aka index", l.aka_index, 2},
        {"group mask", l.group_mask, 4},
        {"value c", l.value_c, 2},
        {"value a", l.value_a, 2},
        {"value b", l.value_b, 2},
        {"security 1", l.security[0], fmail::kSecuritySize},
        {"security 2", l.security[1], fmail::kSecuritySize},
        {"security 3", l.security[2], fmail::kSecuritySize},
        {"option byte", l.option_byte, 1},
        {"copied byte", l.copied_byte, 1},
        {"qwk name", l.qwk_name, fmail::kQwkNameSize},
        {"block byte", l.block_byte, 2},
        {"option word", l.option_word, 2},
        {"mapped byte", l.mapped_byte, 1},
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_LE(fields[i].from + fields[i].size, fmail::fields_end(l)) << fields[i].name;
      for (std::size_t j = i + 1; j < fields.size(); ++j) {
        const bool apart = fields[i].from + fields[i].size <= fields[j].from ||
                           fields[j].from + fields[j].size <= fields[i].from;
        EXPECT_TRUE(apart) << fields[i].name << " and " << fields[j].name;
      }
    }
    EXPECT_LE(fmail::fields_end(l), l.fixed_size);
  }
}

}  // namespace
