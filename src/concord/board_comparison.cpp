/*
 * Scans the old area-configuration block by block, words the report on how its areas compare with
 * the new ones, and checks a dry run's output against the old bytes. Both readers rewind the file
 * first and then move its position, so they can use one open file in turn but not interleaved.
 * OldFileComparison keeps its verdict in differs_ and failure_ across writes, and same() settles
 * it after the last one.
 */
#include "concord/board_comparison.h"

#include <algorithm>

namespace concord {
namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kMovedShown = 20;  // and as many new, as many gone

// "Area TAG<is_on>N" for each of the first areas, then how many more there were.
void say_areas(report::Messages& out, const std::vector<BoardArea>& areas, const std::string& level,
               const std::string& is_on, const std::string& more) {
  const std::size_t shown = std::min(areas.size(), kMovedShown);
  for (std::size_t i = 0; i < shown; ++i)
    out.STDOUT(level + "Area " + areas[i].tag + is_on + std::to_string(areas[i].board));
  if (areas.size() > shown) out.STDOUT(level + std::to_string(areas.size() - shown) + more);
}

}  // namespace

OldAreas read_old_areas(platform::File& file) {
  OldAreas old;
  if (const platform::Status at_start = file.seek(0); !at_start) {
    old.failure = at_start.error();
    return old;
  }
  std::vector<std::uint8_t> block(kReadBlock);
  for (;;) {
    const auto arrived = file.read(block);
    if (!arrived) {
      old.failure = arrived.error();
      return old;
    }
    old.areas.scan(std::span(block).first(*arrived));
    // A block that is not full marks the end of the file. A file of exactly 131072 bytes takes
    // three reads, the last bringing 0 bytes.
    if (*arrived < block.size()) {
      old.areas.compact();  // held all through the pass
      return old;
    }
  }
}

bool say_comparison(report::Messages& out, const OldAreas& old, const AreaChanges& changes) {
  // Tested before whole(), since after a failed read the areas hold only what was scanned up to
  // then.
  if (old.failure) {
    out.STDOUT("? The old Concord area-configuration cannot be read, not compared");
    out.say_cause(*old.failure);
    return false;
  }
  if (!old.areas.whole()) {
    out.STDOUT(
        "? The old Concord area-configuration is not a whole number of records, not compared");
    return true;
  }
  out.STDOUT("+ Compared with the old Concord area-configuration: " + match_counts(changes));
  const std::size_t shown = std::min(changes.moved.size(), kMovedShown);
  for (std::size_t i = 0; i < shown; ++i) out.STDOUT("? " + moved_text(changes.moved[i]));
  if (changes.moved.size() > shown)
    out.STDOUT("? " + std::to_string(changes.moved.size() - shown) + " more areas moved");
  say_areas(out, changes.added, "+ ", " is new, on board ", " more new areas");
  say_areas(out, changes.gone, "? ", " is gone from board ", " more areas gone");
  return true;
}

OldFileComparison::OldFileComparison(platform::File* old) : old_(old) {
  // With no old file the verdict is settled here, so neither write() nor same() touches the null
  // pointer.
  if (old_ == nullptr) {
    differs_ = true;
  } else if (const platform::Status at_start = old_->seek(0); !at_start) {
    failure_ = at_start.error();
  }
}

platform::Status OldFileComparison::write(std::span<const std::uint8_t> from) {
  written_ += from.size();
  // Once the verdict is settled the old file is not read again, so differs_ and failure_ are never
  // both set. Success is returned even then, which lets the dry run carry on to its end.
  if (differs_ || failure_) return {};
  buffer_.resize(from.size());
  const auto arrived = old_->read(buffer_);
  if (!arrived) {
    failure_ = arrived.error();
  } else if (*arrived != from.size() || !std::equal(from.begin(), from.end(), buffer_.begin())) {
    differs_ = true;
  }
  return {};
}

platform::Result<bool> OldFileComparison::same() {
  // Equal writes only prove the old file starts with the new bytes; one more byte arriving means
  // it is longer.
  if (!finished_ && !differs_ && !failure_) {
    std::uint8_t more[1];
    const auto arrived = old_->read(more);
    if (!arrived)
      failure_ = arrived.error();
    else if (*arrived != 0)
      differs_ = true;
  }
  finished_ = true;
  if (failure_) return *failure_;
  return !differs_;
}

// Nothing is written, so there is nothing to read back or move in.
platform::Result<std::size_t> OldFileComparison::read(std::span<std::uint8_t>) {
  return std::size_t{0};
}
platform::Status OldFileComparison::seek(std::uint64_t) { return {}; }
platform::Result<std::uint64_t> OldFileComparison::size() { return written_; }
platform::Status OldFileComparison::flush() { return {}; }

}  // namespace concord
