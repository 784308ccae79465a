#pragma once
// A dBASE III table without memo file, with one ascending index on a numeric field (NDX layout),
// used exclusively. The table is read and checked whole when opened (50,000 records of 67 bytes
// are 3.4 MB), worked on in memory and written back on close through replacement files: the
// new table is held exclusively before it takes the old one's name, and the new index is written
// after it. A kill or a failed write therefore leaves both files as they were when opened or as
// close() leaves them, never half-written; an old index beside a new table no longer matches it
// and is rebuilt on the next open.
//
// Every failure throws base::Error: kShared (another process has the table open),
// kOpen, kRead, kCreate, kWrite, kCorruption (a damaged table, left untouched), kBound and
// kArgument (misuse by the caller).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace dbase {

struct DbaseField {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C' character, 'N' numeric, 'L' logical
  std::uint8_t width = 1;
  std::uint8_t decimals = 0;  // numeric fields only
};

// What a table must look like: its fields in order, and the numeric field its index orders by.
struct DbaseLayout {
  std::vector<DbaseField> fields;
  std::string key_field;
};

// What a table may do to its files. A preview works like an update, the table held exclusively
// just the same, but writes nothing: an unusable index is rebuilt in memory only, and changes
// are dropped at close().
enum class TableMode { kUpdate, kPreview };

struct DbaseFiles {
  std::string table;  // the index expression names the table by this file's name, extension cut
  std::string index;
};

class DbaseTable {
 public:
  // Writes an empty table and its index and opens the table. An existing table is never
  // replaced: it fails (kShared while another handle holds it, else kCreate), also when another
  // process creates the table in the meantime; an index without its table is replaced.
  // The clock dates the table's last update, here and on close. A preview checks the same and
  // creates the table in memory only.
  static DbaseTable create(platform::FileSystem& fs, const DbaseFiles& files,
                           const DbaseLayout& layout, platform::Clock& clock,
                           TableMode mode = TableMode::kUpdate);
  // Opens an existing table with `layout` exclusively and reads it. An index that is missing or
  // does not match the table record for record is rebuilt and written at once (index_rebuilt()).
  static DbaseTable open(platform::FileSystem& fs, const DbaseFiles& files,
                         const DbaseLayout& layout, platform::Clock& clock,
                         TableMode mode = TableMode::kUpdate);

  DbaseTable(DbaseTable&&) noexcept;
  DbaseTable& operator=(DbaseTable&&) noexcept;
  // Dropped without close() (a failure unwinding): the files stay as they were when opened.
  ~DbaseTable();

  bool index_rebuilt() const { return index_rebuilt_; }
  std::uint32_t record_count() const { return static_cast<std::uint32_t>(order_.size()); }

  // Moves in index order: ascending key, equal keys by ascending record number. A record whose
  // key changes keeps the position; skip() goes on from its new place in the order.
  void go_top();                     // to the first record, or to the end when there is none
  void skip();                       // to the next record; throws kBound at the end
  void go_to(std::size_t position);  // to the record at `position` (0-based), or to the end
  bool at_end() const { return current_ == 0; }
  std::uint32_t record_no() const { return current_; }  // 1-based, 0 at the end

  // Fields of the current record, by name; kBound at the end, kArgument for a name or type the
  // layout does not have. Deleted records ('*') read like all others.
  std::string get_text(std::string_view field) const;             // the stored bytes, blanks kept
  std::string_view text_view(std::string_view field) const;       // the same in place, until a move
  std::int64_t get_number(std::string_view field) const;          // blank or unreadable: 0
  bool get_logical(std::string_view field) const;                 // "T", "t", "Y", "y": true
  void set_text(std::string_view field, std::string_view value);  // cut or blank-filled
  void set_number(std::string_view field, std::int64_t value);    // too wide: asterisks
  void set_logical(std::string_view field, bool value);

  // Adds a blank record at the end of the table and makes it the current one.
  void append_blank();

  // Writes back what changed (nothing when nothing did, or in a preview) and lets go of the
  // table. A failure
  // throws and leaves the files as they were when opened; only when the new index fails to take
  // its name is the new table already in place, beside an old index that the next open
  // rebuilds. The table is closed either way (a second close() does nothing).
  void close();

  // The files written back so far whose old owner and group could not be kept.
  const std::vector<std::string>& ownership_lost() const { return ownership_lost_; }
  // The names (hard links) the table had when it was last replaced, 0 when it was new: the others
  // keep the old contents.
  std::uint64_t old_table_names() const { return old_table_names_; }

 private:
  struct Field : DbaseField {
    std::size_t offset;  // in the record, after the deletion flag
  };

  DbaseTable(platform::FileSystem& fs, const DbaseFiles& files, const DbaseLayout& layout,
             platform::Clock& clock, TableMode mode);
  void read_table();
  void check_index();
  void sort_order();
  std::vector<std::uint8_t> table_header() const;
  std::unique_ptr<platform::File> write_changes(
      platform::Naming table_naming = platform::Naming::kReplace);
  const Field& field(std::string_view name, char type) const;
  std::span<std::uint8_t> bytes_of(const Field& f);
  std::span<const std::uint8_t> bytes_of(const Field& f) const;
  void store(const Field& f, std::string_view text);
  double key_of(std::uint32_t record_no) const;
  std::string index_expression() const;
  [[noreturn]] void damaged(const std::string& what) const;

  platform::FileSystem* fs_;
  platform::Clock* clock_;
  TableMode mode_;
  DbaseFiles files_;
  std::vector<Field> fields_;
  std::size_t key_field_ = 0;
  std::size_t record_size_ = 1;
  std::unique_ptr<platform::File> hold_;  // the open table file, held exclusively

  // record_count() * record_size_ bytes, flags included. The keys are read from the records
  // where needed: a table of them would cost more memory than the reading costs time.
  std::vector<std::uint8_t> records_;
  std::vector<std::uint32_t> order_;  // record numbers in index order, once sorted
  bool order_sorted_ = true;
  std::size_t position_ = 0;  // of the current record in order_, while sorted
  std::uint32_t current_ = 0;

  bool table_changed_ = false;
  bool index_changed_ = false;
  bool index_rebuilt_ = false;
  std::vector<std::string> ownership_lost_;
  std::uint64_t old_table_names_ = 0;
};

}  // namespace dbase
