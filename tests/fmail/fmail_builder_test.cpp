// The fixture builder must write what FMail itself writes; these checks pin its layout to the
// bytes of real FMail 1.22 files, independently of the readers.
#include "support/fmail_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace {

// Reads n bytes, at most 4, as a little-endian number by starting at the highest byte: 18 01 gives
// 1, then 1 * 256 + 0x18 = 280. The cast to an unsigned byte keeps a char of 0x80 or more from
// being sign-extended over the bits already gathered. A position past the end throws from at() and
// so fails the test.
std::uint32_t le(const std::string& bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
  return v;
}

TEST(FmailBuilder, ConfigurationHasTheSizeAndStampOfARealOne) {
  support::FmailConfig cfg;
  cfg.akas.resize(2);
  cfg.akas[1].address = {2, 280, 5, 7};
  cfg.akas[1].netmail_board = 12;
  cfg.akas[1].board_name = "Netmail";
  cfg.group_names[25] = std::string(30, 'Z');
  const std::string bytes = cfg.bytes();
  ASSERT_EQ(bytes.size(), 18432u);
  // Major version 0, minor version 0x5E = 94, then the stamp 0xD62CBB3B with its lowest byte
  // first. The length is given because the literal starts with a zero byte, at which the plain
  // constructor would stop.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x00\x5E\x3B\xBB\x2C\xD6", 6));
  // The path is the builder's default, as cfg sets none: 17 characters and the closing zero byte.
  EXPECT_EQ(bytes.substr(0x200, 18), std::string("C:\\FMAIL\\MSGBASE\\\0", 18));
  // AKA index 1: address of four words at 0x4580 + 10, board number at 0x4500 + 2.
  EXPECT_EQ(le(bytes, 0x458A, 2), 2u);
  EXPECT_EQ(le(bytes, 0x458C, 2), 280u);
  EXPECT_EQ(le(bytes, 0x458E, 2), 5u);
  EXPECT_EQ(le(bytes, 0x4590, 2), 7u);
  EXPECT_EQ(le(bytes, 0x4502, 2), 12u);
  // Board names lie 51 bytes apart, so index 1 starts 51 bytes into their table.
  EXPECT_EQ(bytes.substr(0x32C0 + 51, 8), std::string("Netmail\0", 8));
  // A name longer than its field is cut to the 27 bytes, with no zero byte.
  EXPECT_EQ(bytes.substr(0x0A00 + 25 * 27, 28), std::string(27, 'Z') + '\0');
}

TEST(FmailBuilder, AreaFileHasTheHeaderAndRecordsOfARealOne) {
  support::FmailAreaFile ar;
  support::FmailArea a;
  a.tag = "FIDO.SYSOP";
  a.group = 'D';
  a.local = true;
  a.export_to = {{2, 280, 1, 0}};
  // The same area is written twice, so that the checks on the second copy also prove the distance
  // between records.
  ar.areas = {a, a};
  const std::string bytes = ar.bytes();
  ASSERT_EQ(bytes.size(), 50u + 2 * 1024);
  // The signature is 24 characters and the byte 0x1A, filled up with zeros to 32, where the first
  // number of the header starts.
  EXPECT_EQ(bytes.substr(0, 32),
            std::string("FMail Area File rev. 1.1\x1A") + std::string(7, '\0'));
  EXPECT_EQ(le(bytes, 32, 2), 0x0110u);
  EXPECT_EQ(le(bytes, 34, 2), 0x0402u);
  EXPECT_EQ(le(bytes, 36, 2), 50u);
  EXPECT_EQ(le(bytes, 38, 4), support::kFmailStamp);
  EXPECT_EQ(le(bytes, 46, 2), 2u);
  EXPECT_EQ(le(bytes, 48, 2), 1024u);
  const std::size_t second = 50 + 1024;
  EXPECT_EQ(bytes.substr(second, 2), "AE");
  EXPECT_EQ(bytes.substr(second + 4, 11), std::string("FIDO.SYSOP\0", 11));
  EXPECT_EQ(le(bytes, second + 106, 2), 0x0101u);  // active and local
  // The group is stored as a mask with one bit for each letter, A being bit 0, so D is 1 << 3 = 8.
  EXPECT_EQ(le(bytes, second + 235, 4), 8u);       // group D
  EXPECT_EQ(le(bytes, second + 247, 2), 2u);       // first export node: zone, net
  EXPECT_EQ(le(bytes, second + 249, 2), 280u);
}

TEST(FmailBuilder, LaterAreaFileHasRecordsWithoutTheExportBlockAndWithExportLinks) {
  support::FmailAreaFile ar;
  ar.export_links = 100;
  support::FmailArea a;
  a.tag = "FIDO.SYSOP";
  a.qwk_name = "SYSOP";
  a.options.security[0] = {100, 1, 2};
  a.options.three_way = 2;
  a.export_to = {{2, 280, 1, 0}, {21, 3, 100, 7}};
  ar.areas = {a, a};
  const std::string bytes = ar.bytes();
  // A record is 512 fixed bytes followed by 10 bytes for each export link: 512 + 100 * 10 = 1512.
  ASSERT_EQ(bytes.size(), 50u + 2 * 1512);
  EXPECT_EQ(le(bytes, 48, 2), 1512u);
  EXPECT_EQ(bytes.substr(0, 25), "FMail Area File rev. 1.1\x1A");  // the header is unchanged
  EXPECT_EQ(le(bytes, 32, 2), 0x0110u);
  const std::size_t second = 50 + 1512;
  EXPECT_EQ(bytes.substr(second + 4, 11), std::string("FIDO.SYSOP\0", 11));
  // A security block takes 10 bytes, a word and two 32-bit flag sets, hence the offsets 247, 249
  // and 253.
  EXPECT_EQ(le(bytes, second + 247, 2), 100u);  // security block 1, where 1.2x exports
  EXPECT_EQ(le(bytes, second + 249, 4), 1u);
  EXPECT_EQ(le(bytes, second + 253, 4), 2u);
  EXPECT_EQ(bytes.substr(second + 298, 6), std::string("SYSOP\0", 6));
  EXPECT_EQ(le(bytes, second + 315, 1), 2u);
  EXPECT_EQ(le(bytes, second + 512, 2), 2u);  // first export link: zone, net, node
  // The second link starts 10 bytes after the first, at 522. Its point is the fourth word, 6 bytes
  // further on.
  EXPECT_EQ(le(bytes, second + 522, 2), 21u);
  EXPECT_EQ(le(bytes, second + 528, 2), 7u);  // its point
  // The 98 unused links must be zero: 1512 - 532 = 980 bytes.
  EXPECT_EQ(bytes.substr(second + 532, 980), std::string(980, '\0'));

  ar.export_links = 1;
  EXPECT_THROW((void)ar.bytes(), std::logic_error) << "two exports do not fit one link";
  support::FmailConfig cfg;
  cfg.max_exports = 256;
  EXPECT_EQ(le(cfg.bytes(), 42, 2), 256u);
}

// record_size rules how many bytes each record takes, while the two stated values go into the
// header alone. This lets other tests build damaged files: here three records of 300 bytes under a
// header that claims nine records of size 0.
TEST(FmailBuilder, HeaderCanDisagreeWithTheRecordsWritten) {
  support::FmailAreaFile ar;
  ar.areas.resize(3);
  ar.record_size = 300;
  ar.stated_record_count = 9;
  ar.stated_record_size = 0;
  const std::string bytes = ar.bytes();
  EXPECT_EQ(bytes.size(), 50u + 3 * 300);
  EXPECT_EQ(le(bytes, 46, 2), 9u);
  EXPECT_EQ(le(bytes, 48, 2), 0u);
  EXPECT_EQ(bytes.substr(50 + 300, 2), "AE");
}

TEST(FmailBuilder, WritesBothFilesThroughAFileSystem) {
  support::MemoryFileSystem fs;
  support::write_fmail(fs, "FMAIL/", support::FmailConfig{}, support::FmailAreaFile{});
  EXPECT_EQ(fs.get("FMAIL/FMAIL.CFG")->size(), 18432u);
  // Without areas the file is the 50-byte header alone.
  EXPECT_EQ(fs.get("FMAIL/FMAIL.AR")->size(), 50u);
  // The wrapper passes calls on to fs except for the fault set on it, so only the creation of the
  // area file fails. write_fmail must throw then, or a test would go on with half an installation.
  support::FaultyFileSystem faults(fs);
  faults.fail_create("FMAIL/FMAIL.AR");
  EXPECT_THROW(support::write_fmail(faults, "FMAIL/", {}, {}), std::runtime_error);
}

}  // namespace
