#include "concord/area_database.h"

#include <stdexcept>

#include "base/cp437.h"
#include "base/error.h"
#include "concord/area_matching.h"
#include "dbase/dbase_table.h"
#include "report/trace.h"

namespace concord {
namespace {

dbase::DbaseFiles files_in(const std::string& dir) {
  return {dir + "AREAS.FDD", dir + "AREAS.FDI"};
}

}  // namespace

const dbase::DbaseLayout& area_table_layout() {
  static const dbase::DbaseLayout kLayout{
      {{"AREATAG", 'C', 60, 0}, {"CBOARD", 'N', 5, 0}, {"CONVERTED", 'L', 1, 0}}, "CBOARD"};
  return kLayout;
}

platform::Existence area_table_exists(platform::FileSystem& fs, const std::string& database_dir) {
  return fs.exists(files_in(database_dir).table);
}

AreaDatabase::AreaDatabase(report::Messages& out, platform::FileSystem& fs, platform::Clock& clock,
                           std::string database_dir, dbase::TableMode mode)
    : out_(out), fs_(fs), clock_(clock), dir_(std::move(database_dir)), mode_(mode) {}

AreaDatabase::~AreaDatabase() = default;

AreaDatabase::Opened AreaDatabase::OPENDBASE() {
  KV_ROUTINE("OPENDBASE");
  const dbase::DbaseFiles files = files_in(dir_);
  // Only "no such file" makes a new database: a table that could not be looked at may hold every
  // board number there is.
  const platform::Existence present = table_exists();
  if (present.no()) return Opened::kMissing;
  if (present.cannot_tell()) return refused(present.error);
  out_.STDOUT("+ Opening areas database");
  out_.STDOUT("- Areas database: " + base::shown_path(files.table));
  KV_LINE();
  try {
    table_ = std::make_unique<dbase::DbaseTable>(
        dbase::DbaseTable::open(fs_, files, area_table_layout(), clock_, mode_));
  } catch (const base::Error& e) {
    // The system's refusal is the sysop's to mend (permissions, a run still going); anything
    // else (a damaged table) goes on to the runtime error report.
    if (e.gen_code() == base::GenCode::kShared)
      return refused({platform::FsError::Kind::kInUse, e.os_code()});
    if (e.gen_code() == base::GenCode::kOpen)
      return refused({platform::FsError::Kind::kOther, e.os_code()});
    throw;
  }
  if (table_->index_rebuilt()) out_.STDOUT("+ Rebuilding database index");
  return Opened::kOpen;
}

AreaDatabase::Opened AreaDatabase::refused(const platform::FsError& error) {
  const std::string table = files_in(dir_).table;
  out_.STDOUT("! Cannot open areas database " + base::shown_path(table) + ", exiting...");
  out_.say_cause(error);
  return Opened::kRefused;
}

report::Result AreaDatabase::CREATEDBAS() {
  KV_ROUTINE("CREATEDBAS");
  const dbase::DbaseFiles files = files_in(dir_);
  // Can the table be created here at all? Asked without making a file, so a kill right after
  // leaves no empty AREAS.FDD that would read as a damaged table next time.
  KV_LINE();
  if (const platform::Status probe = fs_.can_replace(files.table); !probe) {
    out_.STDOUT("! Cannot create areas database, exiting...");
    out_.say_cause(probe.error(), files.table);
    return report::Result::kFailed;
  }
  out_.STDOUT("+ Creating calls database");
  out_.STDOUT("- Areas database: " + base::shown_path(files.table));
  KV_LINE();
  table_ = std::make_unique<dbase::DbaseTable>(
      dbase::DbaseTable::create(fs_, files, area_table_layout(), clock_, mode_));
  return report::Result::kDone;
}

StoredRows& AreaDatabase::rows() {
  appended_ = false;  // the order from here places every record
  return *this;
}

std::size_t AreaDatabase::size() { return table_->record_count(); }

StoredRow AreaDatabase::row(std::size_t position) {
  go_to_row(position);
  return {table_->text_view("AREATAG"), static_cast<long>(table_->get_number("CBOARD"))};
}

void AreaDatabase::reset_converted() {
  for (table_->go_top(); !table_->at_end(); table_->skip()) table_->set_logical("CONVERTED", false);
}

// An appended record may take any place in the index order, so the rows listed before it no
// longer say which record is which. CONVERTED is not the index key: setting it leaves the order
// as it is.
void AreaDatabase::go_to_row(std::size_t row) {
  if (appended_)
    throw std::logic_error("area database row " + std::to_string(row) + " used after an append");
  table_->go_to(row);
  if (table_->at_end())
    throw std::logic_error("area database row " + std::to_string(row) + " past the last");
}

void AreaDatabase::set_converted(std::size_t row, bool converted) {
  go_to_row(row);
  table_->set_logical("CONVERTED", converted);
}

void AreaDatabase::append(const std::string& area_tag, long board, bool converted) {
  table_->append_blank();
  appended_ = true;
  table_->set_text("AREATAG", area_tag);
  table_->set_number("CBOARD", board);
  table_->set_logical("CONVERTED", converted);
}

void AreaDatabase::close() {
  KV_ROUTINE("CLOSEDBASE");
  if (!table_) return;
  KV_LINE();
  const std::unique_ptr<dbase::DbaseTable> table = std::move(table_);  // closed on every way out
  table->close();
  for (const std::string& file : table->ownership_lost())
    out_.STDOUT("? Cannot keep the owner and group of " + base::shown_path(file));
  if (table->old_table_names() > 1)
    out_.STDOUT("? AREAS.FDD had " + std::to_string(table->old_table_names()) +
                " names; the others keep the old contents");
}

bool AreaDatabase::is_open() const { return table_ != nullptr; }

}  // namespace concord
