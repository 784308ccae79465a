/*
 * Compares whole lines of the text listing, spacing included, for an active directory, an active
 * area and two fillers. The entries are built into records and parsed back first, so the flags
 * shown are those of the record.
 */
#include "concord/mareas_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "concord/fillers.h"
#include "concord/record_writer.h"

namespace {

concord::MareasRecord record_of(const area::AreaEntry& e) {
  return concord::parse_record(concord::build_record(e, {}, {}));
}

TEST(MareasReaderListing, LineShowsBoardFlagsGroupDirectoriesTagAndName) {
  area::AreaEntry dir;
  dir.TAG = dir.COMMENT = "Echomail";
  dir.GROUPNO = std::string("ECH");
  dir.ISDIR = true;
  dir.OPENSDIR = 12;
  area::AreaEntry area;
  area.TAG = "FIDO.SYSOP";
  area.COMMENT = "Caf\x82";  // stays code page 437 here
  area.GROUPNO = std::string("E");
  // Has the active bit 0x001 but not the directory bit 0x200, hence ACTIVE without DIR in the
  // line.
  area.ATTRIBUTES = 0x8A1;
  area.INDIR = 12;

  EXPECT_EQ(concord::listing_header(), "Board  Flags  Kind        Grp  InDir  Opens  Tag | Name");
  // The flags combine directory and active: 0x200 + 0x001 = 0201.
  EXPECT_EQ(concord::listing_line(1, record_of(dir)),
            "    1  0201   DIR ACTIVE  ECH      0     12  Echomail | Echomail");
  EXPECT_EQ(concord::listing_line(140, record_of(area)),
            "  140  08A1   ACTIVE      E       12      0  FIDO.SYSOP | Caf\x82");
  // An empty group is filled with blanks, which keeps the columns after it in line.
  EXPECT_EQ(concord::listing_line(3, record_of(concord::no_area_defined(3))),
            "    3  0200   DIR                  0      0  No area defined for board 3 | "
            "No area defined for board 3");
  // With neither the directory nor the active bit set, the kind is "-".
  EXPECT_EQ(concord::listing_line(4, record_of(concord::reserved_for_area())),
            "    4  0000   -                    0      0  Reserved for an area | "
            "Reserved for an area");
}

}  // namespace
