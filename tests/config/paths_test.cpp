#include "config/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, PrepPathAppendsTheSeparatorThePathIsWrittenWith) {
  struct Case {
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"", ""},
      {"D:\\FMAIL", "D:\\FMAIL\\"},
      {"D:\\FMAIL\\", "D:\\FMAIL\\"},
      {"D:", "D:"},
      {"/home/bbs/fmail", "/home/bbs/fmail/"},
      {"/home/bbs/fmail/", "/home/bbs/fmail/"},
      {"fmail", "fmail/"},       // no separator at all: the host's one
      {"a\\b/c", "a\\b/c/"},     // mixed: "/" works on the host
      {"/srv/x\\", "/srv/x\\"},  // already ends in a separator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(config::PREPPATH(c.path), c.want);
  }
}

}  // namespace
