// The in-memory files keep the contract of the hosts' file systems, seen directly, through the
// plain forwarding wrapper, and through the fault wrapper with no fault set: both wrappers must
// change nothing.
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include "platform/file_system_contract.h"
#include "platform/file_system_wrapper.h"
#include "support/faulty_file_system.h"

namespace {

enum class Through { kNothing, kWrapper, kFaults };

template <Through kThrough>
class MemorySubject {
 public:
  // No directories of their own: a directory is there while a file is in it.
  static constexpr contract::Traits kTraits{.every_directory_exists = true};

  platform::FileSystem& fs() {
    if constexpr (kThrough == Through::kWrapper) return wrapper_;
    if constexpr (kThrough == Through::kFaults) return faults_;
    return fs_;
  }
  std::string path(const std::string& relative) const { return "/files/" + relative; }
  void put(const std::string& relative, const std::string& bytes) {
    fs_.put_exact(path(relative), bytes);
  }
  std::optional<std::string> get(const std::string& relative) const {
    if (!fs_.paths().count(path(relative))) return std::nullopt;
    return fs_.get(path(relative));  // the name as written wins
  }
  std::set<std::string> names(const std::string& dir = "") const {
    const std::string prefix = dir.empty() ? path("") : path(dir) + "/";
    std::set<std::string> out;
    for (const std::string& stored : fs_.paths())
      if (stored.compare(0, prefix.size(), prefix) == 0) {
        const std::string rest = stored.substr(prefix.size());
        out.insert(rest.substr(0, rest.find('/')));
      }
    return out;
  }
  std::vector<std::string> make_special_files() {
    fs_.put_special(path("fifo"));
    fs_.put_special(path("MAREAS.DAT"));
    return {"fifo", "MAREAS.DAT"};
  }
  bool is_special(const std::string& relative) {
    return fs_.paths().count(path(relative)) && !fs_.file_size(path(relative));
  }
  bool make_unlistable(const std::string& dir) {
    fs_.fail_listing(path(dir));
    return true;
  }

 private:
  support::MemoryFileSystem fs_;
  platform::FileSystemWrapper wrapper_{fs_};
  support::FaultyFileSystem faults_{fs_};
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, FileSystemContract, MemorySubject<Through::kNothing>);
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryThroughWrapper, FileSystemContract,
                               MemorySubject<Through::kWrapper>);
INSTANTIATE_TYPED_TEST_SUITE_P(MemoryThroughFaults, FileSystemContract,
                               MemorySubject<Through::kFaults>);
}  // namespace contract
