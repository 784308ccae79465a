#pragma once
// FMail files from readable descriptions: FMAIL.CFG (18,432 bytes) and FMAIL.AR (a 50-byte
// header and records of 1,024 bytes in FMail 1.2x; of 512 + 10 x n bytes, n export links, in
// FMail 1.4x to 2.x), laid out as FMail's own setup program writes them. Every
// default is what a real installation holds, so a description only names what a test is about.
// Texts longer than their field are cut to it; a text that fills its field has no zero byte.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace support {

// Unix time of 1 March 1997, 12:00:00 UTC.
inline constexpr std::uint32_t kFmailStamp = 857217600;

struct FidoAddress {
  std::uint16_t zone = 0;  // 0: no address
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
};

// Who may read, write or use an area: a level and two sets of 32 flags.
struct Security {
  std::uint16_t level = 0;
  std::uint32_t flags_on = 0;   // first flag set
  std::uint32_t flags_off = 0;  // second flag set
};

// The per-board options that the tool carries over unchanged or renumbers.
struct BoardOptions {
  std::uint8_t option_byte = 0;   // bit 3, 5 and 6 count
  std::uint16_t option_word = 0;  // bits 1, 3, 4 and 6 count
  std::uint8_t three_way = 0;     // 0, 1 or 2 in FMail (MAPPEDBYTE)
  std::uint8_t copied_byte = 0;
  std::uint16_t block_byte = 0;
  std::uint16_t value_a = 0;
  std::uint16_t value_b = 0;
  std::uint16_t value_c = 0;
  std::array<Security, 3> security{};
};

// One AKA and its netmail board in the Hudson message base.
struct FmailAka {
  FidoAddress address;
  std::uint16_t netmail_board = 0;  // 0: no netmail board
  std::string board_name;           // field of 51 bytes
  std::string qwk_name;             // field of 13 bytes
  BoardOptions options;
};

struct FmailConfig {
  std::uint8_t version_major = 0;
  std::uint8_t version_minor = 94;
  std::uint32_t created = kFmailStamp;        // stored XOR'ed, as FMail does
  std::optional<std::uint32_t> stored_stamp;  // the 4 stored bytes themselves, instead
  std::uint16_t max_exports = 0;  // offset 42 in FMail 1.4x and later (64 to 256); 0 in 1.2x
  std::string hudson_path = "C:\\FMAIL\\MSGBASE\\";  // field of 48 bytes
  std::array<std::string, 26> group_names;           // group A first; fields of 27 bytes
  std::vector<FmailAka> akas;                        // AKA index 0 first; 32 at most
  std::size_t file_size = 18432;                     // cut or padded to this many bytes

  std::string bytes() const;
};

struct FmailArea {
  std::string tag;          // field of 51 bytes
  std::string comment;      // field of 51 bytes
  std::string path;         // own message base (JAM, Squish), field of 61 bytes; empty: none
  std::uint16_t board = 0;  // Hudson board; 0: none
  std::uint8_t base_kind = 0;
  char group = 'A';
  std::optional<std::uint32_t> group_mask;  // the stored mask itself, instead of `group`
  std::uint16_t aka = 0;                    // AKA index, 0 = main address
  bool active = true;                       // flag word bit 0
  bool local = false;                       // flag word bit 8: not exported
  // Flag word bit 12, "Export to BBS", which only FMail 1.4x to 2.x write (its setup sets it on
  // every area of a 1.2x file it takes over); the 1.2x records never have it.
  bool export_to_bbs = true;
  std::string origin;    // field of 59 bytes
  std::string qwk_name;  // field of 13 bytes
  BoardOptions options;
  std::vector<FidoAddress> export_to;  // as many as the layout holds; not read by the tool
};

struct FmailAreaFile {
  std::string id_text = "FMail Area File rev. 1.1\x1A";  // field of 32 bytes
  std::uint16_t revision = 0x0110;
  std::uint16_t data_type = 0x0402;
  std::uint16_t header_size = 50;
  std::uint32_t created = kFmailStamp;
  std::uint32_t modified = kFmailStamp + 86400;
  // 0: FMail 1.2x records (1,024 bytes, 64 export nodes of 8 bytes at 247). Otherwise FMail
  // 1.4x to 2.x records with this many export links ("Max exports", 64 to 256 in FMail): the
  // fields from the security blocks on 512 bytes lower, the links of 10 bytes from 512 on.
  std::uint16_t export_links = 0;
  // The records written are cut or padded to this size, the header's value; default: the size
  // of the layout's own records.
  std::optional<std::uint16_t> record_size;
  std::vector<FmailArea> areas;
  // The header's values, when a test wants them to disagree with what is written.
  std::optional<std::uint16_t> stated_record_count;
  std::optional<std::uint16_t> stated_record_size;

  std::uint16_t written_record_size() const;
  std::string bytes() const;
};

// FMail's stored form of a time stamp.
std::uint32_t fmail_stored_stamp(std::uint32_t unix_time);

// Both files, created in `dir` (a directory name ending in a separator, or empty); throws when
// a file cannot be written in full.
void write_fmail(platform::FileSystem& fs, const std::string& dir, const FmailConfig& cfg,
                 const FmailAreaFile& ar);
void write_file(platform::FileSystem& fs, const std::string& path, const std::string& bytes);

}  // namespace support
