#include "concord/conversion_pass.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "area/area_list.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "concord/adoption.h"
#include "concord/area_database.h"
#include "concord/board_comparison.h"
#include "concord/board_plan.h"
#include "concord/mareas_layout.h"
#include "concord/record_writer.h"
#include "platform/file_system_wrapper.h"
#include "report/outcome.h"
#include "report/trace.h"

namespace concord {
namespace {

// The records in blocks of about 64 KB: nothing reads the replacement before it is committed, so
// one write per record would only cost system calls. A failure shows at the write that hands a
// block on, or at drain(). The areas among the records are matched on the way with the old
// file's (`areas`; null: there is nothing to compare with).
class BlockedOutput : public platform::FileWrapper {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;
  BlockedOutput(platform::File& to, AreaMatcher* areas) : FileWrapper(to), areas_(areas) {
    pending_.reserve(kBlock + 512);
  }

  platform::Result<std::size_t> read(std::span<std::uint8_t> into) override {
    if (auto drained = drain(); !drained) return drained.error();
    return FileWrapper::read(into);
  }
  platform::Status write(std::span<const std::uint8_t> from) override {
    if (areas_ != nullptr) areas_->add(from);
    pending_.insert(pending_.end(), from.begin(), from.end());
    return pending_.size() >= kBlock ? drain() : platform::Status();
  }
  platform::Status seek(std::uint64_t offset) override {
    if (auto drained = drain(); !drained) return drained;
    return FileWrapper::seek(offset);
  }
  platform::Result<std::uint64_t> size() override {
    if (auto drained = drain(); !drained) return drained.error();
    return FileWrapper::size();
  }
  platform::Status flush() override {
    if (auto drained = drain(); !drained) return drained;
    return FileWrapper::flush();
  }
  platform::Status drain() {
    if (pending_.empty()) return {};
    const platform::Status written = FileWrapper::write(pending_);
    pending_.clear();
    return written;
  }

 private:
  AreaMatcher* areas_;
  std::vector<std::uint8_t> pending_;
};

// Carries the board plan out: the records through WRITECONAR into a replacement of MAREAS.DAT,
// the database changes into the area database, the messages through STDOUT, all in plan order.
// A dry run does all of it up to the replacement of MAREAS.DAT, and writes nothing.
class Pass {
 public:
  Pass(const PassContext& context, const config::Settings& settings,
       const config::GroupTables& groups)
      : context_(context),
        out_(context.out),
        settings_(settings),
        groups_(groups),
        path_(settings.CONCORD + "MAREAS.DAT"),
        shown_(base::shown_path(path_)),
        dry_run_(context.dry_run) {}

  report::Result run(area::AreaList& areas, const area::AreaList& directory_entries) {
    if (!open_output()) return report::Result::kFailed;

    const BoardSteps directory_section = plan_directory_section(directory_entries, settings_);
    if (!carry_out(directory_section, areas, directory_entries)) return fail();

    {
      const std::vector<StoredBoard> none;
      StoredBoardList no_rows(none);
      StoredRows* rows = &no_rows;
      if (settings_.KEEPBOARDNUMBERS) {
        const Opened opened = open_database();
        if (opened == Opened::kRefused) return fail();
        // Its message said "exiting...": the run ends without closing words.
        if (opened == Opened::kEndsRun) return report::Result::kFailed;
        rows = &database_->rows();
      }
      // Each step is carried out as it is planned: no plan of the whole file is held.
      const bool all = plan_area_sections(
          areas, written_, *rows, settings_,
          [&](const PlanStep& step) { return carry_out(step, areas, directory_entries); });
      if (!all) return fail();
    }
    // Every record is written: a real run lets the areas go before the comparison with the old
    // file, since a large list is most of the run's memory. A dry run may be tried before the
    // real one, over the same list.
    if (!dry_run_) areas = area::AreaList();

    // The database was written back above, before MAREAS.DAT takes the old file's place: a
    // database ahead of MAREAS.DAT only leaves gaps on the next run, while a MAREAS.DAT ahead of
    // the database would have its areas renumbered on the next run.
    if (!drain()) return fail();
    if (!context_.inputs.unchanged(out_)) return fail();
    out_.STDOUT("- Closing Concord area-configuration " + shown_);
    if (dry_run_) return end_dry_run();
    KV_LINE();
    const auto committed = output_->commit();
    if (!committed) {
      out_.STDOUT("! Error while writing to Concord area-configuration " + shown_);
      out_.say_cause(committed.error());
      say_holder(committed.error());
      close_output();
      return report::Result::kFailed;
    }
    context_.committed = true;
    (void)compare_with_old();
    if (committed->ownership == platform::Ownership::kLost)
      out_.STDOUT("? Cannot keep the owner and group of " + shown_);
    if (committed->old_names > 1)
      out_.STDOUT("? MAREAS.DAT had " + std::to_string(committed->old_names) +
                  " names; the others keep the old contents");
    close_output();
    return report::Result::kDone;
  }

 private:
  // The records go to a replacement that takes MAREAS.DAT's place only when all are written; in
  // a dry run, to a comparison with the old file. The old file's areas are read first: it is
  // gone once the new file has taken its place.
  bool open_output() {
    platform::FileSystem& fs = context_.fs;
    if (fs.exists(path_).no()) {
      out_.STDOUT("+ Creating Concord area-configuration " + shown_);
    } else {
      out_.STDOUT("+ Opening Concord area-configuration " + shown_);
      // The old file must be writable for us, as it would be when overwritten in place.
      auto old = fs.open_update(path_);
      if (!old) return cannot_create(old.error());
      if (!begins_as_board_list(**old)) return false;
      old_ = read_old_areas(**old);
      if (!old_->failure && old_->areas.whole()) matcher_.emplace(old_->areas);
      if (dry_run_) old_file_ = std::move(*old);
    }
    KV_LINE();
    if (dry_run_) {
      // Only whether the replacement could be made: a dry run makes and removes no file.
      if (const platform::Status possible = fs.can_replace(path_); !possible)
        return cannot_create(possible.error());
      comparison_ = std::make_unique<OldFileComparison>(old_file_.get());
      blocks_ = std::make_unique<BlockedOutput>(*comparison_, matcher());
      return true;
    }
    auto output = fs.create_replacement(path_);
    if (!output) return cannot_create(output.error());
    output_ = std::move(*output);
    blocks_ = std::make_unique<BlockedOutput>(*output_, matcher());
    return true;
  }

  // Only a board list is replaced: a file that starts otherwise (another program's file, reached
  // through a link or a mistyped CONCORD) keeps its contents. An empty file is no loss; a file
  // that cannot be read is judged as before, by the comparison with the old file that says so.
  bool begins_as_board_list(platform::File& old) {
    std::uint8_t start[4] = {};
    const auto arrived = old.read(start);
    if (!arrived || *arrived == 0) return true;
    std::uint8_t board[4] = {};
    base::le::put_u32(board, 0, mareas::kMagic);
    if (*arrived == sizeof start && std::equal(start, start + 4, board)) return true;
    out_.STDOUT("! Concord area-configuration " + shown_ +
                " does not begin with a board record, not replaced");
    return false;
  }

  bool cannot_create(const platform::FsError& error) {
    out_.STDOUT("! Error creating Concord area-configuration " + shown_);
    out_.say_cause(error);
    say_holder(error);
    return false;
  }

  // The BBS keeping MAREAS.DAT open (a Windows share mode, a lock on Linux) is no fault of the
  // files: the sysop converts while it is down.
  void say_holder(const platform::FsError& error) {
    if (error.in_use())
      out_.STDOUT("- Another program holds " + shown_ + " open; convert while the BBS is down");
  }

  // The records still held back go out; false (with the write failure's message) when they
  // cannot.
  bool drain() {
    if (!blocks_) return true;
    const platform::Status drained = blocks_->drain();
    if (drained) return true;
    out_.STDOUT("! Error while writing to Concord area-configuration " + shown_);
    out_.say_cause(drained.error());
    return false;
  }

  // A dry run's answer: kDone when the new MAREAS.DAT would be byte for byte the old one,
  // kDiffers when it would differ (or there is none), kFailed when the old file could not be read.
  report::Result end_dry_run() {
    const platform::Result<bool> same = comparison_->same();
    if (!same) old_->failure = same.error();  // only an old file is read
    const bool compared = compare_with_old();
    out_.STDOUT(report::kDryRunLine);
    close_output();
    if (!compared) return report::Result::kFailed;
    return *same ? report::Result::kDone : report::Result::kDiffers;
  }

  AreaMatcher* matcher() { return matcher_ ? &*matcher_ : nullptr; }

  // Once the last record went out: says how the new file compares with the old one, notes it for
  // the caller, and lets go of the old file's areas. False when the old file could not be read.
  bool compare_with_old() {
    blocks_.reset();  // the last user of the matcher
    if (!old_) return true;
    const AreaChanges changes = matcher_ ? matcher_->finish() : AreaChanges{};
    const bool compared = say_comparison(out_, *old_, changes);
    if (context_.compared != nullptr && matcher_ && !old_->failure)
      *context_.compared = OldAreaMatch{old_->areas.size(), changes.moved.size()};
    matcher_.reset();
    old_.reset();
    return compared;
  }

  void close_output() {
    blocks_.reset();
    comparison_.reset();
    output_.reset();
    old_file_.reset();
  }

  enum class Opened {
    kOpen,
    kRefused,  // the old MAREAS.DAT could not be adopted
    kEndsRun,  // no database could be opened or made where it belongs: said "exiting..."
  };

  // Opened after the directory section is written.
  Opened open_database() {
    database_ = std::make_unique<AreaDatabase>(
        out_, context_.fs, context_.clock, context_.database_dir,
        dry_run_ ? dbase::TableMode::kPreview : dbase::TableMode::kUpdate);
    const AreaStore* adopted = nullptr;
    if (context_.adopt) {
      // The old file's areas are judged before the database is made, so a file that cannot be
      // adopted leaves no database behind.
      if (areas_to_adopt(out_, path_, old_, adopted) == report::Result::kFailed)
        return Opened::kRefused;
      // Never over a database made since the run began: creating one fails where one exists.
      KV_LINE();
      if (database_->CREATEDBAS() == report::Result::kFailed) return ends_run();
      if (adopted != nullptr) adopt_boards(out_, *database_, *adopted);
    } else {
      KV_LINE();
      const AreaDatabase::Opened opened = database_->OPENDBASE();
      if (opened == AreaDatabase::Opened::kRefused) return ends_run();
      if (opened == AreaDatabase::Opened::kMissing) {
        KV_LINE();
        if (database_->CREATEDBAS() == report::Result::kFailed) return ends_run();
      }
    }
    return Opened::kOpen;
  }

  Opened ends_run() {
    database_.reset();
    close_output();
    return Opened::kEndsRun;
  }

  // False once a record could not be written; the steps after it are not taken.
  bool carry_out(const BoardSteps& plan, const area::AreaList& areas,
                 const area::AreaList& directory_entries) {
    for (const PlanStep& step : plan)
      if (!carry_out(step, areas, directory_entries)) return false;
    return true;
  }

  // False when the step's record could not be written.
  bool carry_out(const PlanStep& step, const area::AreaList& areas,
                 const area::AreaList& directory_entries) {
    switch (step.kind) {
      case PlanStep::Kind::kSay:
        out_.STDOUT(step.text);
        break;
      case PlanStep::Kind::kResetFlags:
        database_->reset_converted();
        break;
      case PlanStep::Kind::kWriteDirectory:
        directory_entries.read(step.index, entry_);
        if (!write(entry_)) return false;
        break;
      case PlanStep::Kind::kWriteArea:
        if (step.convert_row) database_->set_converted(*step.convert_row, true);
        if (step.append) database_->append(step.append->AREATAG, step.append->CBOARD, true);
        areas.read(step.index, entry_);
        if (!write(entry_)) return false;
        break;
      case PlanStep::Kind::kWriteFillers:
        for (std::uint64_t k = 0; k < step.count; ++k) {
          area::AreaEntry filler = filler_entry(step.filler, step.board + k);
          if (!write(filler)) return false;
        }
        break;
      case PlanStep::Kind::kCloseDatabase:
        // Records that cannot be written fail the run before the database is written back.
        if (!drain()) return false;
        // Nor is it written back from inputs that changed under the run.
        if (!context_.inputs.unchanged(out_)) {
          database_.reset();
          return false;
        }
        close_database();
        break;
    }
    return true;
  }

  bool write(area::AreaEntry& entry) {
    KV_LINE();
    if (!WRITECONAR(out_, entry, *blocks_, shown_, settings_, groups_)) return false;
    ++written_;
    return true;
  }

  // Writes the database's changes back, on success and when a record could not be written.
  void close_database() {
    if (!database_ || !database_->is_open()) return;
    out_.STDOUT("- Closing database");
    KV_LINE();
    database_->close();
    database_.reset();
  }

  // A record could not be written: close what is open and give up; MAREAS.DAT stays as it was,
  // the database keeps the changes made so far.
  // A database that cannot be written back then (the disk that refused the record is full) stays
  // as it was: its failure is one more message, not a second failure report.
  report::Result fail() {
    std::optional<base::Error> database_failure;
    try {
      close_database();
    } catch (const base::Error& e) {
      database_.reset();
      database_failure = e;
    }
    out_.STDOUT("- Closing Concord area-configuration " + shown_);
    close_output();
    if (database_failure) {
      out_.STDOUT(std::string("! Areas database not written back, it stays as it was: ") +
                  base::shown_path(database_failure->what()));
      if (database_failure->os_code() != 0)
        out_.say_cause({platform::FsError::Kind::kOther, database_failure->os_code()});
    }
    return report::Result::kFailed;
  }

  const PassContext& context_;
  report::Messages& out_;
  const config::Settings& settings_;
  const config::GroupTables& groups_;
  const std::string path_;
  const std::string shown_;  // path_ as the messages show it
  const bool dry_run_;
  std::optional<OldAreas> old_;               // none: there was no old MAREAS.DAT
  std::optional<AreaMatcher> matcher_;        // of old_'s areas, when they can be compared
  std::unique_ptr<platform::File> old_file_;  // kept open in a dry run, for the comparison
  std::unique_ptr<platform::ReplacementFile> output_;
  std::unique_ptr<OldFileComparison> comparison_;  // in a dry run, in place of output_
  std::unique_ptr<BlockedOutput> blocks_;          // in front of output_ or comparison_
  std::unique_ptr<AreaDatabase> database_;
  std::uint64_t written_ = 0;
  area::AreaEntry entry_;  // the entry being written, its texts' room kept for the next
};

}  // namespace

report::Result convert_areas(const PassContext& context, const config::Settings& settings,
                             const config::GroupTables& groups, area::AreaList& areas,
                             const area::AreaList& directory_entries) {
  return Pass(context, settings, groups).run(areas, directory_entries);
}

}  // namespace concord
