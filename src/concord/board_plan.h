#pragma once
// The board numbers of MAREAS.DAT: which record lands on which board, what the area database
// learns from it and what is reported on the way. The plan touches no file; the conversion pass
// carries its steps out in order, so a failed write stops it exactly where the plan stood.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "area/area_entry.h"
#include "area/area_list.h"
#include "config/settings.h"

namespace concord {

// The largest board CBOARD holds: it has five digits, and a larger board would be stored as
// asterisks, read back as no number, and move the boards behind it on every later run.
inline constexpr std::uint64_t kLargestStoredBoard = 99999;

// One record of the area database as the plan sees it.
struct StoredBoard {
  std::string AREATAG;  // upper case, without trailing blanks and zero bytes
  long CBOARD = 0;
  bool operator==(const StoredBoard&) const = default;
};

// A record of the area database as it is stored, read in place: valid until the database
// changes.
struct StoredRow {
  std::string_view AREATAG;  // as stored, blanks or zero bytes after the tag included
  long CBOARD = 0;
};

// The records of the area database in index order (ascending CBOARD, equal boards in record
// order), read where they lie rather than copied.
class StoredRows {
 public:
  virtual std::size_t size() = 0;
  virtual StoredRow row(std::size_t position) = 0;

 protected:
  ~StoredRows() = default;
};

// Rows held in a list of their own.
class StoredBoardList final : public StoredRows {
 public:
  explicit StoredBoardList(const std::vector<StoredBoard>& boards) : boards_(boards) {}
  std::size_t size() override { return boards_.size(); }
  StoredRow row(std::size_t position) override {
    return {boards_[position].AREATAG, boards_[position].CBOARD};
  }

 private:
  const std::vector<StoredBoard>& boards_;
};

enum class Filler { kReservedForDirectory, kNoAreaDefined, kReservedForArea };

struct PlanStep {
  enum class Kind {
    kSay,             // report `text`
    kWriteDirectory,  // write directory entry `index` on `board`
    kWriteArea,       // write area entry `index` on `board`, after its database change
    kWriteFillers,    // write `count` fillers of kind `filler` on the boards from `board` on
    kResetFlags,      // set CONVERTED false in every stored record
    kCloseDatabase,   // the database has learnt everything: close it
  };
  Kind kind = Kind::kSay;
  std::string text;
  std::size_t index = 0;
  std::uint64_t board = 0;  // 1-based; of the first record of a run of fillers
  std::uint64_t count = 0;
  Filler filler = Filler::kReservedForArea;
  // The database change that goes with writing an area, made just before the write: the stored
  // record (position in index order) that takes the area gets CONVERTED true, or a record is
  // appended with CONVERTED true.
  std::optional<std::size_t> convert_row;
  std::optional<StoredBoard> append;
};

// A run of fillers is one step, so a large RESERVEAREAS costs no memory.
using BoardSteps = std::vector<PlanStep>;

// The filler record of `kind` on board `board_no`.
area::AreaEntry filler_entry(Filler kind, std::uint64_t board_no);

// The directory section (empty unless STRUCTURED): the directory entries in their order, then
// "Reserved for directory" fillers up to DIRRESERVE records (at most 100). The database is
// opened only after this section is written, so it is planned on its own.
BoardSteps plan_directory_section(const area::AreaList& directory_entries,
                                  const config::Settings& settings);

// The rest of the file, from board `directory_records + 1` on. Without KEEPBOARDNUMBERS the
// areas in list order. With it, `rows` is the database in index order (ascending CBOARD, equal
// boards in record order): every row's flag is reset; a row whose tag (trimmed) equals an
// unwritten area's tag (upper-cased, trimmed) and whose board is still free takes the first
// such area onto that board, "No area defined for board " fillers filling the gap; a row whose
// board is taken reports "? Cannot set area ... already in use"; the areas left follow in list
// order on the next boards and are appended to the database, except on boards above 99999,
// which CBOARD cannot hold: those areas are written with a "? Board ... is above 99999 and is not
// kept in the database" message just before, and not stored. Then "Reserved for an area"
// fillers up to RESERVEAREAS records in all.
BoardSteps plan_area_sections(const area::AreaList& areas, std::size_t directory_records,
                              StoredRows& rows, const config::Settings& settings);

// Takes one planned step; false (a record that could not be written) stops the plan.
using TakeStep = std::function<bool(const PlanStep&)>;
// The same plan handed to `take` step by step, in order, as it is made, so that no plan of the
// whole file is held. False once `take` refused a step: none after it is handed on.
bool plan_area_sections(const area::AreaList& areas, std::size_t directory_records,
                        StoredRows& rows, const config::Settings& settings, const TakeStep& take);

}  // namespace concord
