#pragma once
// The area database: which Concord board number each converted area received, kept from run to
// run in AREAS.FDD (dBASE III) with the index AREAS.FDI on CBOARD, in the database directory
// (the DATABASE setting; the program directory by default).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "concord/board_plan.h"
#include "dbase/dbase_table.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "report/messages.h"

namespace concord {

// The table AREAS.FDD: AREATAG C 60, CBOARD N 5, CONVERTED L 1, indexed on CBOARD.
const dbase::DbaseLayout& area_table_layout();

// Whether AREAS.FDD is there in `database_dir`.
platform::Existence area_table_exists(platform::FileSystem& fs, const std::string& database_dir);

class AreaDatabase final : public StoredRows {
 public:
  // In a preview (a dry run) the database is read, held and changed as in an update, and nothing
  // is written: not created where it is missing, its changes dropped at close().
  AreaDatabase(report::Messages& out, platform::FileSystem& fs, platform::Clock& clock,
               std::string database_dir, dbase::TableMode mode = dbase::TableMode::kUpdate);
  ~AreaDatabase();  // an open database that was not closed keeps its files as they were

  // Whether AREAS.FDD is there.
  platform::Existence table_exists() { return area_table_exists(fs_, dir_); }
  enum class [[nodiscard]] Opened{
      kMissing,  // said nothing: there is no AREAS.FDD
      kOpen,
      kRefused,  // the system would not open it (no permission, held by another run): said
  };
  // kMissing, silently, when AREAS.FDD does not exist; otherwise opens it for this process alone
  // ("+ Opening areas database"), rebuilding an unusable index ("+ Rebuilding database index").
  // A table the system refuses is an expected failure ("! Cannot open areas database PATH,
  // exiting..." and its cause); a damaged table or index stays a runtime error.
  Opened OPENDBASE();
  // Creates an empty database; kFailed, once reported, when the table file cannot be created.
  report::Result CREATEDBAS();

  // The records in index order (ascending CBOARD, equal boards in record order), records
  // appended so far included, read in place; a row below is a position in this order, until the
  // next append.
  StoredRows& rows();
  std::size_t size() override;
  StoredRow row(std::size_t position) override;  // not after an append: logic_error
  // Sets CONVERTED false in every record.
  void reset_converted();
  void set_converted(std::size_t row, bool converted);  // not after an append: logic_error
  // Appends a record with these values (keeping the index up to date).
  void append(const std::string& area_tag, long board, bool converted);
  // Writes every change back and closes table and index.
  void close();
  bool is_open() const;

 private:
  report::Messages& out_;
  platform::FileSystem& fs_;
  platform::Clock& clock_;
  std::string dir_;
  dbase::TableMode mode_;
  std::unique_ptr<dbase::DbaseTable> table_;
  bool appended_ = false;

  void go_to_row(std::size_t row);
  Opened refused(const platform::FsError& error);
};

}  // namespace concord
