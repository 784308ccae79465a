#include "area/area_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace area {
namespace {

// The texts of an entry, in the order they are stored; the two group texts only where there are.
enum TextField { kTag, kComment, kQwkDesc, kBasePath, kOrigin, kGroupText, kCGroup, kTextFields };
constexpr std::size_t kIndirBytes = 4;         // INDIR, fixed, so the planning can set it in place
constexpr std::uint32_t kNoText = 0xFFFFFFFF;  // a block no text lies in
// An equal text of the entry before is named rather than held again when it is at least this
// long: a reference takes a few bytes itself.
constexpr std::size_t kSharedText = 4;

enum Flag : std::uint8_t { kIsDir = 1, kActive = 2 };
enum GroupKind : std::uint8_t { kGroupIsNumber = 0, kGroupIsText = 1 };

constexpr std::size_t kLongestVarint = 10;  // of 64 bits, 7 a byte
// The most an entry takes besides its texts' bytes: INDIR, the group's kind, whether it has a
// CGROUP and its flags; each text a length, or a reference of three integers; each integer (the
// three security blocks, thirteen more and a group number) at its widest.
constexpr std::size_t kIntegers = 3 * 3 + 13 + 1;
constexpr std::size_t kMostBesideTexts =
    kIndirBytes + 3 + (kTextFields * 3 + kIntegers) * kLongestVarint;

void put_varint(std::uint8_t*& out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
}

std::uint64_t get_varint(const std::uint8_t*& in) {
  if (*in < 0x80) return *in++;  // most integers of an entry are below 128
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *in++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

std::uint32_t get_u32(const std::uint8_t*& in) {
  return static_cast<std::uint32_t>(get_varint(in));
}

// The integers of an entry, in the order they are stored.
template <class Entry, class Visit>
void each_integer(Entry& e, Visit&& visit) {
  for (auto& block : e.security) {
    visit(block.level);
    visit(block.flags_on);
    visit(block.flags_off);
  }
  visit(e.BLOCKBYTE);
  visit(e.TYPE);
  visit(e.BASEKIND);
  visit(e.BOARD);
  visit(e.MAPPEDBYTE);
  visit(e.ATTRIBUTES);
  visit(e.COPIEDBYTE);
  visit(e.BITCLASS);
  visit(e.VALUEA);
  visit(e.VALUEB);
  visit(e.VALUEC);
  visit(e.AKANO);
  visit(e.OPENSDIR);
}

}  // namespace

AreaList::AreaList(std::initializer_list<AreaEntry> entries) {
  reserve(entries.size());
  for (const AreaEntry& e : entries) push_back(e);
}

std::string_view AreaList::text_at(Start start) const {
  const std::uint8_t* in = at(start);
  const std::uint64_t length = get_varint(in) >> 1;
  return {reinterpret_cast<const char*>(in), static_cast<std::size_t>(length)};
}

void AreaList::push_back(const AreaEntry& e) {
  if (last_texts_.empty()) last_texts_.assign(kTextFields, Start{kNoText, 0});
  const std::string* group_text = std::get_if<std::string>(&e.GROUPNO);
  const std::size_t most =
      kMostBesideTexts + e.TAG.size() + e.COMMENT.size() + e.QWKDESC.size() + e.BASEPATH.size() +
      e.ORIGIN.size() + (group_text ? group_text->size() : 0) + (e.CGROUP ? e.CGROUP->size() : 0);
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < most) {
    if (blocks_.size() > 0xFFFF) throw std::length_error("more areas than a list holds");
    const std::size_t size = std::max(kBlock, most);
    blocks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(size), size, 0});
  }
  Block& block = blocks_.back();
  const Start start{static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(block.used)};
  std::uint8_t* const begin = block.bytes.get() + block.used;
  std::uint8_t* out = begin;
  for (std::size_t k = 0; k < kIndirBytes; ++k)
    *out++ = static_cast<std::uint8_t>(e.INDIR >> (8 * k));

  // Where this entry's texts lie, own or named, for the entry after it.
  std::array<Start, kTextFields> now{};
  now.fill(Start{kNoText, 0});
  // A text: (length << 1) and its bytes, or 1 and where an equal text of the entry before lies.
  const auto text = [&](TextField field, std::string_view value) {
    const Start before = last_texts_[field];
    if (value.size() >= kSharedText && before.block != kNoText && text_at(before) == value) {
      now[field] = before;
      put_varint(out, 1);
      put_varint(out, before.block);
      put_varint(out, before.offset);
      return;
    }
    now[field] = {start.block, static_cast<std::uint32_t>(start.offset + (out - begin))};
    put_varint(out, static_cast<std::uint64_t>(value.size()) << 1);
    std::memcpy(out, value.data(), value.size());
    out += value.size();
  };

  text(kTag, e.TAG);
  text(kComment, e.COMMENT);
  text(kQwkDesc, e.QWKDESC);
  text(kBasePath, e.BASEPATH);
  text(kOrigin, e.ORIGIN);
  if (group_text) {
    *out++ = kGroupIsText;
    text(kGroupText, *group_text);
  } else {
    *out++ = kGroupIsNumber;
    put_varint(out, static_cast<std::uint32_t>(std::get<int>(e.GROUPNO)));
  }
  *out++ = e.CGROUP ? 1 : 0;
  if (e.CGROUP) text(kCGroup, *e.CGROUP);
  each_integer(e, [&](std::uint32_t value) { put_varint(out, value); });
  *out++ = static_cast<std::uint8_t>((e.ISDIR ? kIsDir : 0) | (e.ACTIVE ? kActive : 0));

  block.used += static_cast<std::size_t>(out - begin);
  if (block.size > kBlock) block.used = block.size;  // its one entry's own
  starts_.push_back(start.block << 16 | start.offset);
  for (std::size_t f = 0; f < kTextFields; ++f) last_texts_[f] = now[f];
}

void AreaList::read_entry(std::size_t i, AreaEntry& e, bool with_texts) const {
  const std::uint8_t* in = at(start_of(i));
  e.INDIR = 0;
  for (std::size_t k = 0; k < kIndirBytes; ++k)
    e.INDIR |= static_cast<std::uint32_t>(in[k]) << (8 * k);
  in += kIndirBytes;
  // Into the room the string has: an entry read for every record it writes is read often.
  const auto set = [](std::string& into, const char* from, std::size_t length) {
    into.resize(length);
    if (length != 0) std::memcpy(into.data(), from, length);
  };
  const auto text = [&](std::string& into) {
    const std::uint64_t head = get_varint(in);
    if ((head & 1) == 0) {
      set(into, reinterpret_cast<const char*>(in), static_cast<std::size_t>(head >> 1));
      in += head >> 1;
      return;
    }
    const std::uint32_t block = get_u32(in);
    const std::uint32_t offset = get_u32(in);
    const std::string_view shared = text_at({block, offset});
    set(into, shared.data(), shared.size());
  };
  if (with_texts) {
    text(e.TAG);
    text(e.COMMENT);
    text(e.QWKDESC);
    text(e.BASEPATH);
    text(e.ORIGIN);
  } else {
    for (int k = 0; k < 5; ++k) {
      const std::uint64_t head = get_varint(in);
      if ((head & 1) == 0) {
        in += head >> 1;
      } else {
        (void)get_varint(in);  // the block and the offset of an equal text before
        (void)get_varint(in);
      }
    }
  }
  if (*in++ == kGroupIsNumber) {
    e.GROUPNO = static_cast<int>(get_u32(in));
  } else {
    if (!std::holds_alternative<std::string>(e.GROUPNO)) e.GROUPNO = std::string();
    text(std::get<std::string>(e.GROUPNO));
  }
  if (*in++ != 0) {
    if (!e.CGROUP) e.CGROUP.emplace();
    text(*e.CGROUP);
  } else {
    e.CGROUP.reset();
  }
  each_integer(e, [&](std::uint32_t& value) { value = get_u32(in); });
  const std::uint8_t flags = *in;
  e.ISDIR = (flags & kIsDir) != 0;
  e.ACTIVE = (flags & kActive) != 0;
}

AreaEntry AreaList::operator[](std::size_t i) const {
  AreaEntry e;
  read(i, e);
  return e;
}

std::string_view AreaList::tag(std::size_t i) const {
  const Start start = start_of(i);
  const std::uint8_t* in = at(start) + kIndirBytes;
  const std::uint64_t head = get_varint(in);
  if ((head & 1) == 0)
    return {reinterpret_cast<const char*>(in), static_cast<std::size_t>(head >> 1)};
  const std::uint32_t block = get_u32(in);
  return text_at({block, get_u32(in)});
}

void AreaList::set_indir(std::size_t i, std::uint32_t indir) {
  std::uint8_t* out = at(start_of(i));
  for (std::size_t k = 0; k < kIndirBytes; ++k)
    out[k] = static_cast<std::uint8_t>(indir >> (8 * k));
}

}  // namespace area
