#include "concord/conversion_pass.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "codec/text.h"
#include "concord/area_database.h"
#include "concord/fillers.h"
#include "concord/record_writer.h"
#include "report/trace.h"

namespace concord {
namespace {

// A count setting's whole part, kept within what a file of 405-byte records can hold.
std::uint64_t whole_count(double value) {
  if (!(value > 0)) return 0;
  return static_cast<std::uint64_t>(std::min(value, 4294967295.0));
}

// Tag as the database knows it: upper case, outer blanks not significant. The stored tag is read
// back trimmed on both sides, so a tag with leading blanks must be matched trimmed too, or it
// would gain a new record on every run.
std::string tag_key(const std::string& tag) { return codec::trim(codec::upper(tag)); }

class Pass {
 public:
  Pass(report::Run& run, const config::Settings& settings, const config::GroupTables& groups)
      : run_(run), settings_(settings), groups_(groups), path_(settings.CONCORD + "MAREAS.DAT") {}

  int run(fmail::AreaList& areas, fmail::AreaList& directory_entries) {
    if (!open_output()) return 5;

    if (settings_.STRUCTURED) {
      for (fmail::AreaEntry& entry : directory_entries)
        if (!write(entry)) return fail();
      const std::uint64_t reserve = std::min<std::uint64_t>(whole_count(settings_.DIRRESERVE), 100);
      for (std::uint64_t n = directory_entries.size(); n < reserve; ++n) {
        fmail::AreaEntry filler = reserved_for_directory();
        if (!write(filler)) return fail();
      }
    }

    if (settings_.KEEPBOARDNUMBERS) {
      if (!keep_board_numbers(areas)) return fail();
    } else {
      for (fmail::AreaEntry& entry : areas)
        if (!write(entry)) return fail();
    }

    run_.STDOUT("- Creating reserved areas");
    const std::uint64_t total = whole_count(settings_.RESERVEAREAS);
    while (written_ < total) {
      fmail::AreaEntry filler = reserved_for_area();
      if (!write(filler)) return fail();
    }

    run_.STDOUT("- Closing Concord area-configuration " + path_);
    KV_LINE();
    if (!output_->commit()) {
      run_.STDOUT("! Error while writing to Concord area-configuration " + path_);
      output_.reset();
      return 5;
    }
    output_.reset();
    return 0;
  }

 private:
  // The records go to a replacement that takes MAREAS.DAT's place only when all are written.
  bool open_output() {
    platform::FileSystem& fs = run_.fs();
    if (!fs.exists(path_)) {
      run_.STDOUT("+ Creating Concord area-configuration " + path_);
    } else {
      run_.STDOUT("+ Opening Concord area-configuration " + path_);
      // The old file must be writable for us, as it would be when overwritten in place.
      if (!fs.open_update(path_)) {
        run_.STDOUT("! Error creating Concord area-configuration " + path_);
        return false;
      }
    }
    KV_LINE();
    output_ = fs.create_replacement(path_);
    if (!output_) {
      run_.STDOUT("! Error creating Concord area-configuration " + path_);
      return false;
    }
    return true;
  }

  bool write(fmail::AreaEntry& entry) {
    KV_LINE();
    if (!WRITECONAR(run_, entry, *output_, path_, settings_, groups_)) return false;
    ++written_;
    return true;
  }

  // Areas the database knows go to their stored board numbers, with fillers in the gaps; the
  // others follow and are added to the database.
  bool keep_board_numbers(fmail::AreaList& areas) {
    database_ = std::make_unique<AreaDatabase>(run_, run_.state().PROGDIR);
    KV_LINE();
    if (!database_->OPENDBASE()) {
      KV_LINE();
      database_->CREATEDBAS();
    }
    AreaDatabase& db = *database_;

    db.first();
    run_.STDOUT("- Resetting area status in database");
    for (; !db.at_end(); db.skip()) db.set_CONVERTED(false);

    // Entries by tag, in list order, and how many of them are written: a database record takes
    // the first of its tag still unwritten, so two entries of one tag pair with two records and
    // no more.
    struct Unwritten {
      std::vector<std::size_t> entries;
      std::size_t next = 0;
    };
    std::unordered_map<std::string, Unwritten> unwritten;
    unwritten.reserve(areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i)
      unwritten[tag_key(areas[i].TAG)].entries.push_back(i);

    db.first();
    run_.STDOUT("- Converting areas already present in database");
    for (; !db.at_end(); db.skip()) {
      const std::string stored = codec::trim(db.AREATAG());
      const long board = db.CBOARD();
      const auto found = unwritten.find(stored);
      if (found == unwritten.end() || found->second.next == found->second.entries.size()) continue;
      fmail::AreaEntry& entry = areas[found->second.entries[found->second.next]];
      if (static_cast<long long>(written_) < board) {
        while (static_cast<long long>(written_) < board - 1) {
          fmail::AreaEntry filler = no_area_defined(static_cast<std::uint32_t>(written_ + 1));
          if (!write(filler)) return false;
        }
        entry.WRITTEN = true;
        db.set_CONVERTED(true);
        ++found->second.next;
        if (!write(entry)) return false;
      } else {
        run_.STDOUT("? Cannot set area " + stored + " for board " + std::to_string(board) +
                    ", already in use");
      }
    }

    run_.STDOUT("- Converting areas not present in database");
    for (fmail::AreaEntry& entry : areas) {
      if (entry.WRITTEN) continue;
      db.append(codec::upper(entry.TAG), static_cast<long>(written_ + 1), true);
      entry.WRITTEN = true;
      if (!write(entry)) return false;
    }

    run_.STDOUT("- Closing database");
    KV_LINE();
    db.close();
    database_.reset();
    return true;
  }

  // A record could not be written: close what is open and give up; MAREAS.DAT stays as it was.
  int fail() {
    if (database_ && database_->is_open()) {
      run_.STDOUT("- Closing database");
      KV_LINE();
      database_->close();
    }
    run_.STDOUT("- Closing Concord area-configuration " + path_);
    output_.reset();
    return 5;
  }

  report::Run& run_;
  const config::Settings& settings_;
  const config::GroupTables& groups_;
  const std::string path_;
  std::unique_ptr<platform::ReplacementFile> output_;
  std::unique_ptr<AreaDatabase> database_;
  std::uint64_t written_ = 0;
};

}  // namespace

int convert_areas(report::Run& run, const config::Settings& settings,
                  const config::GroupTables& groups, fmail::AreaList& areas,
                  fmail::AreaList& directory_entries) {
  return Pass(run, settings, groups).run(areas, directory_entries);
}

}  // namespace concord
