#include "support/memory_file_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "codec/text.h"

namespace support {

using platform::FsError;
using platform::Result;
using platform::Status;
using Call = MemoryFileSystem::Call;

namespace {

const char* name_of(Call call) {
  switch (call) {
    case Call::kExists:
      return "exists";
    case Call::kFileSize:
      return "file_size";
    case Call::kIdentity:
      return "identity";
    case Call::kOpenRead:
      return "open_read";
    case Call::kOpenUpdate:
      return "open_update";
    case Call::kOpenExclusive:
      return "open_exclusive";
    case Call::kOpenAppend:
      return "open_append";
    case Call::kCreateReplacement:
      return "create_replacement";
    case Call::kRead:
      return "read";
    case Call::kWrite:
      return "write";
    case Call::kSeek:
      return "seek";
    case Call::kSize:
      return "size";
    case Call::kFlush:
      return "flush";
    case Call::kLock:
      return "lock";
    case Call::kCommit:
      return "commit";
    case Call::kOwnerChange:
      return "owner change";
  }
  return "?";
}

const FsError kNotFound{FsError::Kind::kNotFound, 2};
const FsError kNotRegular{FsError::Kind::kOther, 19};  // ENODEV
const FsError kInUse{FsError::Kind::kInUse, 11};
const FsError kExists{FsError::Kind::kExists, 17};
const FsError kReadOnly{FsError::Kind::kOther, 9};

}  // namespace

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
    if (auto e = fs_.call(Call::kRead, path_)) return *e;
    if (!readable()) return kReadOnly;
    ++node_->read_calls;
    std::size_t n = 0;
    if (pos_ < node_->bytes.size()) n = std::min(into.size(), node_->bytes.size() - pos_);
    if (auto limit = fs_.read_limit_.find(fs_.key(path_)); limit != fs_.read_limit_.end()) {
      const std::size_t left = limit->second > node_->read ? limit->second - node_->read : 0;
      n = std::min(n, left);
    }
    if (n > 0) std::memcpy(into.data(), node_->bytes.data() + pos_, n);
    pos_ += n;
    node_->read += n;
    return n;
  }

  Status write(std::span<const std::uint8_t> from) override {
    if (auto e = fs_.call(Call::kWrite, path_)) return *e;
    if (!writable_) return kReadOnly;
    ++node_->write_calls;
    if (append_) pos_ = node_->bytes.size();
    std::size_t n = from.size();
    if (auto limit = fs_.write_limit_.find(fs_.key(path_)); limit != fs_.write_limit_.end()) {
      const std::size_t left = limit->second > node_->written ? limit->second - node_->written : 0;
      n = std::min(n, left);
    }
    if (pos_ + n > node_->bytes.size()) node_->bytes.resize(pos_ + n, '\0');
    if (n > 0) std::memcpy(node_->bytes.data() + pos_, from.data(), n);
    pos_ += n;
    node_->written += n;
    ++node_->modified;
    if (n < from.size()) return MemoryFileSystem::kNoSpace;
    return {};
  }

  Status seek(std::uint64_t offset) override {
    if (auto e = fs_.call(Call::kSeek, path_)) return *e;
    pos_ = static_cast<std::size_t>(offset);
    return {};
  }
  Result<std::uint64_t> size() override {
    if (auto e = fs_.call(Call::kSize, path_)) return *e;
    return static_cast<std::uint64_t>(node_->bytes.size());
  }
  Status flush() override {
    if (auto e = fs_.call(Call::kFlush, path_)) return *e;
    return {};
  }

 protected:
  virtual bool readable() const { return !append_; }

  MemoryFileSystem& fs_;
  std::string path_;  // the target's, for a replacement: failures are set up by that name
  std::shared_ptr<MemoryFileSystem::Node> node_;

 private:
  bool writable_;
  bool exclusive_;
  bool append_;
  std::size_t pos_ = 0;
};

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
    if (auto e = fs_.call(Call::kLock, target_)) return *e;
    if (locked_) return {};
    if (node_->exclusive_holders > 0) return kInUse;
    ++node_->exclusive_holders;
    locked_ = true;
    return {};
  }
  Result<platform::Committed> commit(platform::Naming naming) override {
    if (auto e = fs_.call(Call::kCommit, target_)) return *e;
    if (committed_) return kReadOnly;
    const std::optional<std::string> old = fs_.find(target_);
    if (old && naming == platform::Naming::kNew) return kExists;
    platform::Committed kept;
    if (old) {
      if (fs_.call(Call::kOwnerChange, target_))
        kept.ownership = platform::Ownership::kLost;
      else if (fs_.group_only_.count(fs_.key(target_)))
        kept.ownership = platform::Ownership::kGroupKept;
      const auto& old_node = fs_.files_.at(*old);
      for (const auto& [stored, node] : fs_.files_) kept.old_names += node == old_node ? 1 : 0;
    }
    // The replacement's own node takes the name, as a rename would: the handle stays on the
    // file now named `target` and keeps its hold.
    fs_.files_[old.value_or(target_)] = node_;
    committed_ = true;
    return kept;
  }

 private:
  MemoryFileSystem& fs_;
  std::string target_;  // resolved
  std::shared_ptr<MemoryFileSystem::Node> node_;
  MemoryFile file_;
  bool locked_ = false;
  bool committed_ = false;
};

std::string MemoryFileSystem::normal(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])) &&
      (out.size() == 2 || out[2] != '/'))
    out.insert(2, "/");
  return out;
}

std::string MemoryFileSystem::resolve(const std::string& path) const {
  const std::string given = normal(path);
  std::string out;
  std::size_t at = 0;
  while (at <= given.size()) {
    std::size_t end = given.find('/', at);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(at, end - at);
    const bool last = end == given.size();
    if (!component.empty()) {
      // The entries of the directory `out`: files, and the directories that hold files.
      std::set<std::string> entries;
      for (const auto& [stored, node] : files_) {
        if (stored.compare(0, out.size(), out) != 0) continue;
        const std::string rest = stored.substr(out.size());
        const auto slash = rest.find('/');
        if (last ? slash == std::string::npos : slash != std::string::npos)
          entries.insert(rest.substr(0, slash));
      }
      const std::string wanted = codec::upper(component);
      if (!entries.count(component) && !entries.count(wanted)) {
        std::vector<std::string> found;  // in byte order: the lowest match wins
        for (const std::string& entry : entries)
          if (codec::upper(entry) == wanted) found.push_back(entry);
        if (found.size() > 1 && noted_.insert(given.substr(0, end)).second)
          choices_.push_back({given.substr(0, end), out + found.front()});
        if (!found.empty()) component = found.front();
      } else if (!entries.count(component)) {
        component = wanted;
      }
    }
    out += component;
    if (!last) out += '/';
    at = end + 1;
  }
  return out;
}

std::string MemoryFileSystem::key(const std::string& path) { return codec::upper(normal(path)); }

std::optional<std::string> MemoryFileSystem::find(const std::string& path) const {
  std::string stored = resolve(path);
  if (!files_.count(stored)) return std::nullopt;
  return stored;
}

std::optional<FsError> MemoryFileSystem::call(Call call, const std::string& path) {
  ++calls_;
  if (auto it = actions_.find({call, key(path)}); it != actions_.end()) {
    const std::function<void()> action = std::move(it->second);
    actions_.erase(it);
    action();
  }
  if (calls_ == fail_at_) {
    failed_call_ = std::string(name_of(call)) + " " + path;
    return fail_at_error_;
  }
  if (auto it = failures_.find({call, key(path)}); it != failures_.end()) return it->second;
  return std::nullopt;
}

std::vector<platform::CaseChoice> MemoryFileSystem::take_case_choices() {
  return std::exchange(choices_, {});
}

void MemoryFileSystem::put(const std::string& path, std::string bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[resolve(path)] = node;
}

void MemoryFileSystem::put_special(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->special = true;
  files_[resolve(path)] = node;
}

void MemoryFileSystem::link(const std::string& existing, const std::string& name) {
  files_[resolve(name)] = files_.at(*find(existing));
}

void MemoryFileSystem::put_exact(const std::string& path, std::string bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[normal(path)] = node;
}

std::optional<std::string> MemoryFileSystem::get(const std::string& path) const {
  const auto stored = find(path);
  if (!stored) return std::nullopt;
  return files_.at(*stored)->bytes;
}

std::set<std::string> MemoryFileSystem::paths() const {
  std::set<std::string> out;
  for (const auto& [stored, node] : files_) out.insert(stored);
  return out;
}

std::unique_ptr<platform::File> MemoryFileSystem::create(const std::string& path) {
  const std::string stored = resolve(path);
  auto node = std::make_shared<Node>();
  if (auto it = files_.find(stored); it != files_.end()) {
    node = it->second;  // emptied in place: other handles see the same file
    node->bytes.clear();
    ++node->modified;
  }
  files_[stored] = node;
  return std::make_unique<MemoryFile>(*this, stored, node, true, false, false);
}

bool MemoryFileSystem::remove(const std::string& path) {
  const auto stored = find(path);
  if (!stored) return false;
  files_.erase(*stored);
  return true;
}

void MemoryFileSystem::fail_open(const std::string& path) {
  fail(Call::kOpenRead, path);
  fail(Call::kOpenUpdate, path);
  fail(Call::kOpenExclusive, path);
  fail(Call::kOpenAppend, path);
}

bool MemoryFileSystem::in_use(const std::string& path) const {
  const auto stored = find(path);
  return held_.count(key(path)) > 0 || (stored && files_.at(*stored)->exclusive_holders > 0);
}

int MemoryFileSystem::read_calls(const std::string& path) const {
  const auto stored = find(path);
  return stored ? files_.at(*stored)->read_calls : 0;
}

int MemoryFileSystem::write_calls(const std::string& path) const {
  const auto stored = find(path);
  return stored ? files_.at(*stored)->write_calls : 0;
}

platform::Existence MemoryFileSystem::exists(const std::string& path) {
  const std::string k = resolve(path);
  if (auto e = call(Call::kExists, k)) return {platform::Existence::Answer::kCannotTell, *e};
  if (files_.count(k)) return {platform::Existence::Answer::kYes, {}};
  return {platform::Existence::Answer::kNo, kNotFound};
}

Result<std::uint64_t> MemoryFileSystem::file_size(const std::string& path) {
  const std::string k = resolve(path);
  if (auto e = call(Call::kFileSize, k)) return *e;
  if (!files_.count(k)) return kNotFound;
  if (files_.at(k)->special) return kNotRegular;
  return static_cast<std::uint64_t>(files_.at(k)->bytes.size());
}

Result<platform::FileIdentity> MemoryFileSystem::identity(const std::string& path) {
  const std::string k = resolve(path);
  if (auto e = call(Call::kIdentity, k)) return *e;
  if (!files_.count(k)) return kNotFound;
  const Node& node = *files_.at(k);
  return platform::FileIdentity{0, node.number, node.bytes.size(),
                                static_cast<std::int64_t>(node.modified)};
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open(const std::string& stored,
                                                               bool writable, bool exclusive,
                                                               bool append) {
  return std::unique_ptr<platform::File>(
      std::make_unique<MemoryFile>(*this, stored, files_.at(stored), writable, exclusive, append));
}

// An open of a file that must exist: `call` may be made to fail; a writable open is refused
// while another handle holds the file exclusively.
Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_existing(Call what,
                                                                        const std::string& path,
                                                                        bool writable,
                                                                        bool exclusive) {
  const std::string k = resolve(path);
  if (auto e = call(what, k)) return *e;
  if (!files_.count(k)) return kNotFound;
  if (files_.at(k)->special) return kNotRegular;
  if (writable && in_use(k)) return kInUse;
  return open(k, writable, exclusive, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_read(const std::string& path) {
  return open_existing(Call::kOpenRead, path, false, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_update(const std::string& path) {
  return open_existing(Call::kOpenUpdate, path, true, false);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_exclusive(const std::string& path) {
  return open_existing(Call::kOpenExclusive, path, true, true);
}

Result<std::unique_ptr<platform::File>> MemoryFileSystem::open_append(const std::string& path) {
  const std::string k = resolve(path);
  if (auto e = call(Call::kOpenAppend, k)) return *e;
  if (!files_.count(k)) files_[k] = std::make_shared<Node>();
  return open(k, true, false, true);
}

Result<std::unique_ptr<platform::ReplacementFile>> MemoryFileSystem::create_replacement(
    const std::string& target) {
  const std::string k = resolve(target);
  if (auto e = call(Call::kCreateReplacement, k)) return *e;
  if (auto it = files_.find(k); it != files_.end() && it->second->special) return kNotRegular;
  // Failures and limits set up for the target apply to its replacement, as if written in place.
  return std::unique_ptr<platform::ReplacementFile>(
      std::make_unique<MemoryReplacement>(*this, k, std::make_shared<Node>()));
}

}  // namespace support
