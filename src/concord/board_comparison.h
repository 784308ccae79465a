#pragma once
// The run's comparison of the MAREAS.DAT it writes with the one it replaces: the old file's areas
// are read before it is replaced (it is gone after), the new file's are matched with them by the
// caller's AreaMatcher as its records go out, and a dry run compares the new records byte for byte
// with the old file instead of writing them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "concord/area_matching.h"
#include "platform/file_system.h"
#include "report/messages.h"

namespace concord {

// The areas of the old file, or why they could not be read.
struct OldAreas {
  AreaStore areas;
  std::optional<platform::FsError> failure;  // a read failed: nothing to compare with
};

// Reads the open file from its start to its end.
OldAreas read_old_areas(platform::File& file);

// Says how the new file's areas compare with the old file's, right after the new file is
// closed: "+ Compared with the old Concord area-configuration: ..." and each moved area in the
// order of its new board, each new area in its new board's order and each gone area in its old
// board's order (at most 20 of each, then how many more), or why the files were not compared.
// False when the old file could not be read.
// `changes` are those of the new file's areas against `old`'s, when `old` is a whole number of
// records that could be read.
bool say_comparison(report::Messages& out, const OldAreas& old, const AreaChanges& changes);

// A dry run's MAREAS.DAT: written nowhere, each write compared with the old file's next bytes.
class OldFileComparison : public platform::File {
 public:
  // `old` (null: there is no old file) is read again from its start.
  explicit OldFileComparison(platform::File* old);
  // After the last write: whether every byte written was the old file's and the old file has no
  // more; the failure of a read of the old file.
  platform::Result<bool> same();

  platform::Result<std::size_t> read(std::span<std::uint8_t> into) override;
  platform::Status write(std::span<const std::uint8_t> from) override;
  platform::Status seek(std::uint64_t offset) override;
  platform::Result<std::uint64_t> size() override;
  platform::Status flush() override;

 private:
  platform::File* old_;
  bool differs_ = false;
  bool finished_ = false;
  std::optional<platform::FsError> failure_;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace concord
