/*
 * Keeps each file as a shared node in one map from stored path to node, and serves the file system
 * interface from that map. A call first resolves its path against the names now in the map, then
 * looks the node up or hands out a handle that shares it. Because handles hold the node and not
 * the name, they go on working after the name is removed or given another node. Byte limits and
 * outside holds are looked up by an upper-cased path instead, while byte totals and exclusive
 * holds are counted in the node.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/text.h"

namespace support {

using platform::FsError;
using platform::Result;
using platform::Status;

namespace {

const FsError kNotFound{FsError::Kind::kNotFound, 2};
const FsError kNotRegular{FsError::Kind::kOther, 19};  // ENODEV
const FsError kInUse{FsError::Kind::kInUse, 11};
const FsError kExists{FsError::Kind::kExists, 17};
// Covers each use that a handle does not allow: a write without write access, a read through an
// appending handle, and a second commit of one replacement.
const FsError kReadOnly{FsError::Kind::kOther, 9};

}  // namespace

// One open handle: its position is its own, but contents, totals and holds belong to the node, so
// a write here is seen at once by other handles on the same node. The handle refers to its file
// system without owning it, so the file system must outlive it.
class MemoryFile : public platform::File {
 public:
  MemoryFile(MemoryFileSystem& fs, std::string path, std::shared_ptr<MemoryFileSystem::Node> node,
             bool writable, bool exclusive, bool append)
      : fs_(fs),
        path_(std::move(path)),
        node_(std::move(node)),
        writable_(writable),
        exclusive_(exclusive),
        append_(append) {
    if (exclusive_) ++node_->exclusive_holders;
  }
  ~MemoryFile() override {
    if (exclusive_) --node_->exclusive_holders;
  }

  Result<std::size_t> read(std::span<std::uint8_t> into) override {
    if (!readable()) return kReadOnly;
    ++node_->read_calls;
    std::size_t n = 0;
    // A position at or past the end gives 0 bytes and no error; the test also keeps the unsigned
    // subtraction from wrapping.
    if (pos_ < node_->bytes.size()) n = std::min(into.size(), node_->bytes.size() - pos_);
    if (auto limit = fs_.read_limit_.find(fs_.key(path_)); limit != fs_.read_limit_.end()) {
      // The total is the node's, so reading the same bytes again uses up the limit too. With a
      // limit of 10 and 8 bytes already read, a request for 5 gets 2 and the next one gets 0, both
      // reported as successes.
      const std::size_t left = limit->second > node_->read ? limit->second - node_->read : 0;
      n = std::min(n, left);
    }
    if (n > 0) std::memcpy(into.data(), node_->bytes.data() + pos_, n);
    pos_ += n;
    node_->read += n;
    return n;
  }

  Status write(std::span<const std::uint8_t> from) override {
    if (!writable_) return kReadOnly;
    ++node_->write_calls;
    // Moved before each write, not just at opening, so that data added meanwhile through another
    // handle is not overwritten.
    if (append_) pos_ = node_->bytes.size();
    std::size_t n = from.size();
    if (auto limit = fs_.write_limit_.find(fs_.key(path_)); limit != fs_.write_limit_.end()) {
      // With a limit of 10 and 8 bytes already written, a write of 5 stores 2 bytes and then
      // reports no space: the part that fitted stays in the file, as on a real full disk.
      const std::size_t left = limit->second > node_->written ? limit->second - node_->written : 0;
      n = std::min(n, left);
    }
    // After a seek past the end, the gap up to the position is filled with zero bytes. A write
    // inside the file leaves its length alone.
    if (pos_ + n > node_->bytes.size()) node_->bytes.resize(pos_ + n, '\0');
    if (n > 0) std::memcpy(node_->bytes.data() + pos_, from.data(), n);
    pos_ += n;
    node_->written += n;
    ++node_->modified;
    if (n < from.size()) return FaultyFileSystem::kNoSpace;
    return {};
  }

  Status seek(std::uint64_t offset) override {
    pos_ = static_cast<std::size_t>(offset);
    return {};
  }
  Result<std::uint64_t> size() override { return static_cast<std::uint64_t>(node_->bytes.size()); }
  Status flush() override { return {}; }
  Result<platform::FileIdentity> identity() override {
    return MemoryFileSystem::identity_of(*node_);
  }

 private:
  bool readable() const { return !append_; }

  MemoryFileSystem& fs_;
  std::string path_;  // the target's, for a replacement: limits are set up by that name
  std::shared_ptr<MemoryFileSystem::Node> node_;
  bool writable_;
  bool exclusive_;
  bool append_;
  std::size_t pos_ = 0;
};

// A new file that has no name until commit puts its node into the map. Dropped without a commit,
// it leaves the target as it was, since the writes went to a separate node.
class MemoryReplacement : public platform::ReplacementFile {
 public:
  MemoryReplacement(MemoryFileSystem& fs, std::string target,
                    std::shared_ptr<MemoryFileSystem::Node> node)
      : fs_(fs),
        target_(std::move(target)),
        node_(node),
        file_(fs, target_, node, true, false, false) {}
  ~MemoryReplacement() override {
    if (locked_) --node_->exclusive_holders;
  }

  Result<std::size_t> read(std::span<std::uint8_t> into) override { return file_.read(into); }
  Status write(std::span<const std::uint8_t> from) override { return file_.write(from); }
  Status seek(std::uint64_t offset) override { return file_.seek(offset); }
  Result<std::uint64_t> size() override { return file_.size(); }
  Status flush() override { return file_.flush(); }
  Status lock() override {
    // Locking twice counts one hold, which matches the single decrement in the destructor.
    if (locked_) return {};
    if (node_->exclusive_holders > 0) return kInUse;
    ++node_->exclusive_holders;
    locked_ = true;
    return {};
  }
  Result<platform::Committed> commit(platform::Naming naming) override {
    if (committed_) return kReadOnly;
    // Resolved again although the target was resolved at creation: files may have come or gone
    // since, and a name that now matches in another letter case is the one to replace.
    const auto old = fs_.resolve(target_);
    if (!old) return old.error();
    const bool replacing = fs_.files_.count(*old) > 0;
    if (replacing && naming == platform::Naming::kNew) return kExists;
    platform::Committed kept;
    if (replacing) {
      const auto& old_node = fs_.files_.at(*old);
      // Counts the names that share the old node, the target's own included: a file with one extra
      // link adds 2. It must run before the map entry is overwritten, after which the target no
      // longer leads to the old node.
      for (const auto& [path, node] : fs_.files_) kept.old_names += node == old_node ? 1 : 0;
    }
    // The replacement's own node takes the name, as a rename would: the handle stays on the
    // file now named `target` and keeps its hold.
    fs_.files_[replacing ? *old : target_] = node_;
    committed_ = true;
    return kept;
  }

 private:
  MemoryFileSystem& fs_;
  std::string target_;  // resolved
  std::shared_ptr<MemoryFileSystem::Node> node_;
  // Must stay declared after target_, because members are initialised in declaration order and
  // this one is built from it.
  MemoryFile file_;
  bool locked_ = false;
  bool committed_ = false;
};

platform::Existence MemoryFileSystem::Lister::has_entry(const std::string& path) {
  // The file itself, or a directory that holds one: "path/..." may sort after other names that
  // start with `path` ("path.x", "path-1"), so the whole run of them is looked at.
  const auto& files = files_.files_;
  for (auto it = files.lower_bound(path);
       it != files.end() && it->first.compare(0, path.size(), path) == 0; ++it)
    if (it->first.size() == path.size() || it->first[path.size()] == '/')
      return {platform::Existence::Answer::kYes, {}};
  return {platform::Existence::Answer::kNo, kNotFound};
}

// Directories exist only as prefixes of stored paths, so the entries are cut out of those. For
// "D/" with "D/A/x", "D/A/y" and "D/b" stored, the result is "A" and "b": the set drops the
// repeated name and keeps byte order.
Result<std::vector<std::string>> MemoryFileSystem::Lister::list(const std::string& dir) {
  if (!setting_up_) {
    if (auto it = files_.unlistable_.find(dir.empty() ? "./" : key(dir));
        it != files_.unlistable_.end())
      return it->second;
  }
  std::set<std::string> names;
  for (const auto& [stored, node] : files_.files_) {
    if (stored.compare(0, dir.size(), dir) != 0) continue;
    const std::string rest = stored.substr(dir.size());
    const std::string name = rest.substr(0, rest.find('/'));
    if (!name.empty()) names.insert(name);
  }
  // A directory without files does not exist here, except the current one, which lists as empty.
  if (names.empty() && !dir.empty()) return kNotFound;
  return std::vector<std::string>(names.begin(), names.end());
}

Result<std::string> MemoryFileSystem::resolve(const std::string& path) const {
  return platform::resolve_path(path, lister_, choices_);
}

// When the path rule gives no answer, the normalised path itself is used, so the setup calls
// always have a name to work with.
std::string MemoryFileSystem::stored(const std::string& path) const {
  auto found = platform::resolve_path(path, setup_lister_, choices_);
  return found ? *found : platform::normal_path(path);
}

std::string MemoryFileSystem::key(const std::string& path) {
  return base::upper(platform::normal_path(path));
}

void MemoryFileSystem::fail_listing(const std::string& dir, FsError error) {
  // Builds the form that list() looks up: "./" for the current directory, otherwise the key ending
  // in a separator.
  std::string k = dir.empty() || dir == "." ? "./" : key(dir);
  if (k.back() != '/') k += '/';
  unlistable_[k] = error;
}

// Puts a fresh node under the name, so totals and exclusive holders start at zero, and handles
// opened earlier keep the old contents.
void MemoryFileSystem::put(const std::string& path, std::string bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[stored(path)] = node;
}

void MemoryFileSystem::put_special(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->special = true;
  files_[stored(path)] = node;
}

void MemoryFileSystem::link(const std::string& existing, const std::string& name) {
  // Throws std::out_of_range when `existing` is not stored. The right side of the assignment is
  // evaluated first, so no empty entry is left under `name` then.
  files_[stored(name)] = files_.at(stored(existing));
}

void MemoryFileSystem::put_exact(const std::string& path, std::string bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[platform::normal_path(path)] = node;
}

std::optional<std::string> MemoryFileSystem::get(const std::string& path) const {
  const auto it = files_.find(stored(path));
  if (it == files_.end()) return std::nullopt;
  return it->second->bytes;
}

std::set<std::string> MemoryFileSystem::paths() const {
  std::set<std::string> out;
  for (const auto& [path, node] : files_) out.insert(path);
  return out;
}

std::unique_ptr<platform::File> MemoryFileSystem::create(const std::string& path) {
  const std::string k = stored(path);
  auto node = std::make_shared<Node>();
  if (auto it = files_.find(k); it != files_.end()) {
    node = it->second;  // emptied in place: other handles see the same file
    // Only the contents go: the byte totals stay, so a write limit still counts what was written
    // before the emptying.
    node->bytes.clear();
    ++node->modified;
  }
  files_[k] = node;
  return std::make_unique<MemoryFile>(*this, k, node, true, false, false);
}

bool MemoryFileSystem::remove(const std::string& path) { return files_.erase(stored(path)) > 0; }

bool MemoryFileSystem::in_use(const std::string& path) const {
  const auto it = files_.find(stored(path));
  // An outside hold belongs to the name and covers its other spellings; a handle's hold belongs to
  // the node and so shows under each linked name as well.
  return held_.count(key(path)) > 0 || (it != files_.end() && it->second->exclusive_holders > 0);
}

int MemoryFileSystem::read_calls(const std::string& path) const {
  const auto it = files_.find(stored(path));
  return it != files_.end() ? it->second->read_calls : 0;
}

int MemoryFileSystem::write_calls(const std::string& path) const {
  const auto it = files_.find(stored(path));
  return it != files_.end() ? it->second->write_calls : 0;
}

platform::Existence MemoryFileSystem::exists(const std::string& path) {
  const auto k = resolve(path);
  // A path that cannot be resolved is reported as undecided, not as absent, so that a failed
  // listing is not taken for a missing file.
  if (!k) return {platform::Existence::Answer::kCannotTell, k.error()};
  if (files_.count(*k)) return {platform::Existence::Answer::kYes, {}};
  return {platform::Existence::Answer::kNo, kNotFound};
}

Result<std::uint64_t> MemoryFileSystem::file_size(const std::string& path) {
  const auto k = resolve(path);
  if (!k) return k.error();
  const auto it = files_.find(*k);
  if (it == files_.end()) return kNotFound;
  if (it->second->special) return kNotRegular;
  return static_cast<std::uint64_t>(it->second->bytes.size());
}

Result<platform::FileIdentity> MemoryFileSystem::identity(const std::string& path) {
  const auto k = resolve(path);
  if (!k) return k.error();
  const auto it = files_.find(*k);
  if (it == files_.end()) return kNotFound;
  return identity_of(*it->second);
}

platform::FileIdentity MemoryFileSystem::identity_of(const Node& node) {
  // The change counter serves as both times: a new file starts at 0 and stands at 2 after two
  // writes, with its number unchanged.
  return platform::FileIdentity{0, node.number, node.bytes.size(),
                                static_cast<std::int64_t>(node.modified),
                                static_cast<std::int64_t>(node.modified)};
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open(const std::string& stored,
                                                               bool writable, bool exclusive,
                                                               bool append) {
  return std::unique_ptr<platform::File>(
      std::make_unique<MemoryFile>(*this, stored, files_.at(stored), writable, exclusive, append));
}

// An open of a file that must exist: a writable open is refused while another handle holds the
// file exclusively.
Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_existing(const std::string& path,
                                                                        bool writable,
                                                                        bool exclusive) {
  const auto k = resolve(path);
  if (!k) return k.error();
  const auto it = files_.find(*k);
  if (it == files_.end()) return kNotFound;
  if (it->second->special) return kNotRegular;
  // Only writable opens are checked; a held file can still be opened for reading.
  if (writable && in_use(*k)) return kInUse;
  return open(*k, writable, exclusive, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_read(const std::string& path) {
  return open_existing(path, false, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_update(const std::string& path) {
  return open_existing(path, true, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_exclusive(const std::string& path) {
  return open_existing(path, true, true);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_append(const std::string& path) {
  const auto k = resolve(path);
  if (!k) return k.error();
  // A missing file is created at opening, before anything is written. An existing one is taken as
  // it is, special files included.
  if (!files_.count(*k)) files_[*k] = std::make_shared<Node>();
  return open(*k, true, false, true);
}

Result<std::unique_ptr<platform::ReplacementFile>> MemoryFileSystem::create_replacement(
    const std::string& target) {
  const auto k = resolve(target);
  if (!k) return k.error();
  // Refused here, before any data is written; a missing target is fine. The new node's totals
  // start at zero, so a limit on the target counts only what goes into the replacement.
  if (auto it = files_.find(*k); it != files_.end() && it->second->special) return kNotRegular;
  // Limits set up for the target apply to its replacement, as if written in place.
  return std::unique_ptr<platform::ReplacementFile>(
      std::make_unique<MemoryReplacement>(*this, *k, std::make_shared<Node>()));
}

}  // namespace support
