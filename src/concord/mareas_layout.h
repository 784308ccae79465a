#pragma once
// The MAREAS.DAT record: 405 bytes, no header, record n of the file is Concord board n. All
// integers are unsigned little-endian; texts are a length byte followed by the field's width
// in characters, blank-padded. The writer and the reader both take every position from here.
#include <cstddef>
#include <cstdint>

namespace concord::mareas {

struct Field {
  std::size_t offset;
  std::size_t size;  // bytes in the record; a text field is its width + 1 (the length byte)
  constexpr std::size_t end() const { return offset + size; }
  // Characters a length-prefixed text field holds.
  constexpr int width() const { return static_cast<int>(size) - 1; }
};

inline constexpr std::size_t kRecordSize = 405;
inline constexpr std::uint32_t kMagic = 84089502;  // 0x05031A9E: bytes 9E 1A 03 05
inline constexpr std::uint32_t kConstant336 = 1439;

// Record flags: the entry's ATTRIBUTES with these two settled from ISDIR and ACTIVE.
inline constexpr std::uint32_t kFlagDirectory = 0x200;
inline constexpr std::uint32_t kFlagActive = 0x001;

inline constexpr Field kMagicField{0, 4};
inline constexpr Field kFlags{4, 4};
inline constexpr Field kBaseKind{8, 1};
inline constexpr Field kBasePath{9, 80};     // 79 characters
inline constexpr Field kName{89, 61};        // 60 characters: TAG or COMMENT by AREATAGASNAME
inline constexpr Field kQwkDesc{150, 13};    // 12 characters
inline constexpr Field kGroup{163, 4};       // 3 characters
inline constexpr Field kSpareText{167, 16};  // 15 characters, always empty
inline constexpr Field kBoard{183, 1};
inline constexpr Field kType{184, 1};
inline constexpr Field kCopiedByte{185, 1};
inline constexpr Field kMappedByte{186, 1};
inline constexpr Field kBitClass{187, 1};
inline constexpr Field kSecurity1{188, 25};
inline constexpr Field kSecurity2{213, 25};
inline constexpr Field kSecurity3{238, 25};
inline constexpr Field kValueA{263, 2};
inline constexpr Field kValueB{265, 2};
inline constexpr Field kValueC{267, 2};
inline constexpr Field kInDir{269, 2};
inline constexpr Field kAkaNo{271, 1};
inline constexpr Field kPad272{272, 1};
inline constexpr Field kOrigin{273, 61};  // 60 characters; empty unless CONVERTORIGIN
inline constexpr Field kPad334{334, 2};
inline constexpr Field kConstant336Field{336, 2};
inline constexpr Field kOpensDir{338, 2};
inline constexpr Field kPad340{340, 4};
inline constexpr Field kTag{344, 61};  // 60 characters, always the TAG

inline constexpr Field kSecurityBlocks[] = {kSecurity1, kSecurity2, kSecurity3};

// A security block, offsets from the start of the block.
namespace block {
inline constexpr std::size_t kSize = 25;
inline constexpr Field kPad0{0, 2};
inline constexpr Field kBlockByte{2, 1};  // BLOCKBYTE, the same in all three blocks
inline constexpr Field kLevel{3, 2};
inline constexpr Field kFlagsOn{5, 4};
inline constexpr Field kPad9{9, 6};
inline constexpr Field kFlagsOff{15, 4};
inline constexpr Field kPad19{19, 6};

static_assert(kPad0.end() == kBlockByte.offset && kBlockByte.end() == kLevel.offset &&
              kLevel.end() == kFlagsOn.offset && kFlagsOn.end() == kPad9.offset &&
              kPad9.end() == kFlagsOff.offset && kFlagsOff.end() == kPad19.offset);
static_assert(kPad19.offset + kPad19.size == kSize);
}  // namespace block

// Every field follows the one before it, with no gap and no overlap.
inline constexpr Field kInOrder[] = {
    kMagicField, kFlags,     kBaseKind, kBasePath,         kName,       kQwkDesc,  kGroup,
    kSpareText,  kBoard,     kType,     kCopiedByte,       kMappedByte, kBitClass, kSecurity1,
    kSecurity2,  kSecurity3, kValueA,   kValueB,           kValueC,     kInDir,    kAkaNo,
    kPad272,     kOrigin,    kPad334,   kConstant336Field, kOpensDir,   kPad340,   kTag};

constexpr bool contiguous() {
  std::size_t at = 0;
  for (const Field& f : kInOrder) {
    if (f.offset != at) return false;
    at = f.end();
  }
  return true;
}
static_assert(contiguous());
static_assert(kSecurity1.size == block::kSize && kSecurity2.size == block::kSize &&
              kSecurity3.size == block::kSize);
static_assert(kTag.offset + kTag.size == kRecordSize);

}  // namespace concord::mareas
