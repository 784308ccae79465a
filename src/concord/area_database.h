#pragma once
// The area database: which Concord board number each converted area received, kept from run to
// run in AREAS.FDD (dBASE III) with the index AREAS.FDI on CBOARD, in the program directory.
#include <memory>
#include <string>

#include "report/run.h"

namespace dbase {
class DbaseTable;
}

namespace concord {

class AreaDatabase {
 public:
  AreaDatabase(report::Run& run, std::string program_dir);
  ~AreaDatabase();  // an open database that was not closed keeps its files as they were

  // False, silently, when AREAS.FDD does not exist; otherwise opens it for this process alone
  // ("+ Opening areas database"), rebuilding an unusable index ("+ Rebuilding database index").
  bool OPENDBASE();
  // Creates an empty database; ends the run when the table file cannot be created.
  bool CREATEDBAS();

  // Walking in index order: ascending CBOARD, equal boards in record order.
  void first();
  bool at_end() const;
  void skip();
  std::string AREATAG() const;  // as stored, blank-padded
  long CBOARD() const;          // a blank field counts as 0
  void set_CONVERTED(bool converted);
  // Appends a record with these values (keeping the index up to date).
  void append(const std::string& area_tag, long board, bool converted);
  // Writes every change back and closes table and index.
  void close();
  bool is_open() const;

 private:
  report::Run& run_;
  std::string dir_;
  std::unique_ptr<dbase::DbaseTable> table_;
};

}  // namespace concord
