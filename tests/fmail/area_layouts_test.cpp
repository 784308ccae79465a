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
      if (fmail::matching_links(l, size)) ++rows;
    }
    ASSERT_LE(rows, 1) << size;
    ASSERT_EQ(rows == 1, fmail::layout_for(size).has_value()) << size;
  }
}

// The fields of a row do not overlap, in whatever order the row keeps them.
TEST(AreaLayouts, FieldsOfARowDoNotOverlap) {
  for (const fmail::AreaLayout& l : fmail::kAreaLayouts) {
    SCOPED_TRACE(std::string(l.name));
    const auto fields = fmail::fields_of(l);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      for (std::size_t j = i + 1; j < fields.size(); ++j) {
        const bool apart = fields[i].offset + fields[i].size <= fields[j].offset ||
                           fields[j].offset + fields[j].size <= fields[i].offset;
        EXPECT_TRUE(apart) << fields[i].name << " and " << fields[j].name;
      }
    }
    EXPECT_LE(fmail::fields_end(l), l.fixed_size);
  }
}

}  // namespace
