#pragma once
// One message area as the Concord side wants it: the FMail readers fill it, the planning adds
// directory and parent entries of the same shape, the conversion pass adds fillers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace area {

// An FMail echo group number (1 = A .. 26 = Z; 0 = none, the net group of AKANO counts), or a
// Concord group string given as text. The records the tool builds itself say theirs in CGROUP.
using GroupRef = std::variant<int, std::string>;

// Who may read, write and use an area: a level and two sets of 32 flags. An area has three.
struct SecurityBlock {
  std::uint32_t level = 0;      // SECURITYn
  std::uint32_t flags_on = 0;   // FLAGSONn, the first flag set
  std::uint32_t flags_off = 0;  // FLAGSOFFn, the second flag set
  bool operator==(const SecurityBlock&) const = default;
};

struct AreaEntry {
  std::string TAG;      // at most 51 characters
  std::string COMMENT;  // at most 51 characters
  std::string QWKDESC;  // at most 13 characters
  GroupRef GROUPNO = 0;
  // The group string of a record the planning or the conversion pass builds (directory,
  // parent, filler); entries the FMail readers make have none and take theirs from GROUPNO.
  std::optional<std::string> CGROUP;
  std::array<SecurityBlock, 3> security{};  // security[0] holds SECURITY1, FLAGSON1, FLAGSOFF1
  std::uint32_t BLOCKBYTE = 0;
  std::uint32_t TYPE = 0;  // 0, 1 or 2
  std::string BASEPATH;
  std::uint32_t BASEKIND = 0;
  std::uint32_t BOARD = 0;  // Hudson board; 0 = none
  std::uint32_t MAPPEDBYTE = 0;
  std::uint32_t ATTRIBUTES = 0;
  std::uint32_t COPIEDBYTE = 0;
  std::string ORIGIN;  // at most 59 characters
  std::uint32_t BITCLASS = 0;
  std::uint32_t VALUEA = 0;
  std::uint32_t VALUEB = 0;
  std::uint32_t VALUEC = 0;
  std::uint32_t AKANO = 0;     // AKA index + 1; also the number of the entry's net group
  std::uint32_t INDIR = 0;     // directory the entry is listed in; 0 = top level
  std::uint32_t OPENSDIR = 0;  // directory a directory or parent record opens
  bool ISDIR = false;
  bool ACTIVE = true;
  bool operator==(const AreaEntry&) const = default;
};

}  // namespace area
