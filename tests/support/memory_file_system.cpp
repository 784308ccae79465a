#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "codec/text.h"

namespace support {
namespace {

class MemoryFile : public platform::File {
 public:
  MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, bool writable,
             std::optional<std::size_t> write_limit, std::optional<std::size_t> read_limit,
             bool exclusive)
      : node_(std::move(node)),
        writable_(writable),
        write_limit_(write_limit),
        read_limit_(read_limit),
        exclusive_(exclusive) {
    if (exclusive_) ++node_->exclusive_holders;
  }
  ~MemoryFile() override {
    if (exclusive_) --node_->exclusive_holders;
  }

  std::size_t read(std::span<std::uint8_t> into) override {
    ++node_->read_calls;
    std::size_t n = 0;
    if (pos_ < node_->bytes.size()) n = std::min(into.size(), node_->bytes.size() - pos_);
    if (read_limit_) {
      const std::size_t left = *read_limit_ > node_->read ? *read_limit_ - node_->read : 0;
      n = std::min(n, left);
    }
    if (n > 0) std::memcpy(into.data(), node_->bytes.data() + pos_, n);
    pos_ += n;
    node_->read += n;
    return n;
  }

  std::size_t write(std::span<const std::uint8_t> from) override {
    if (!writable_) return 0;
    std::size_t n = from.size();
    if (write_limit_) {
      const std::size_t left = *write_limit_ > node_->written ? *write_limit_ - node_->written : 0;
      n = std::min(n, left);
    }
    if (pos_ + n > node_->bytes.size()) node_->bytes.resize(pos_ + n, '\0');
    if (n > 0) std::memcpy(node_->bytes.data() + pos_, from.data(), n);
    pos_ += n;
    node_->written += n;
    return n;
  }

  bool seek(std::uint64_t offset) override {
    pos_ = static_cast<std::size_t>(offset);
    return true;
  }
  bool seek_end() override {
    pos_ = node_->bytes.size();
    return true;
  }
  std::uint64_t size() override { return node_->bytes.size(); }
  bool truncate(std::uint64_t size) override {
    if (!writable_) return false;
    node_->bytes.resize(static_cast<std::size_t>(size), '\0');
    return true;
  }
  bool flush() override { return true; }

 protected:
  std::shared_ptr<MemoryFileSystem::Node> node_;

 private:
  bool writable_;
  std::optional<std::size_t> write_limit_, read_limit_;
  bool exclusive_;
  std::size_t pos_ = 0;
};

}  // namespace

class MemoryReplacement : public platform::ReplacementFile {
 public:
  MemoryReplacement(MemoryFileSystem& fs, std::string target,
                    std::shared_ptr<MemoryFileSystem::Node> node,
                    std::optional<std::size_t> write_limit)
      : fs_(fs),
        target_(std::move(target)),
        node_(node),
        file_(node, true, write_limit, {}, false) {}
  ~MemoryReplacement() override {
    if (locked_) --node_->exclusive_holders;
  }

  std::size_t read(std::span<std::uint8_t> into) override { return file_.read(into); }
  std::size_t write(std::span<const std::uint8_t> from) override { return file_.write(from); }
  bool seek(std::uint64_t offset) override { return file_.seek(offset); }
  bool seek_end() override { return file_.seek_end(); }
  std::uint64_t size() override { return file_.size(); }
  bool truncate(std::uint64_t size) override { return file_.truncate(size); }
  bool flush() override { return true; }
  bool lock() override {
    if (locked_) return true;
    if (node_->exclusive_holders > 0) return false;
    ++node_->exclusive_holders;
    locked_ = true;
    return true;
  }
  bool commit() override {
    if (committed_ || fs_.fail_commit_.count(fs_.key(target_))) return false;
    const std::string stored = fs_.find(target_).value_or(MemoryFileSystem::normal(target_));
    // The replacement's own node takes the name, as a rename would: the handle stays on the
    // file now named `target` and keeps its hold.
    fs_.files_[stored] = node_;
    committed_ = true;
    return true;
  }

 private:
  MemoryFileSystem& fs_;
  std::string target_;
  std::shared_ptr<MemoryFileSystem::Node> node_;
  MemoryFile file_;
  bool locked_ = false;
  bool committed_ = false;
};

std::string MemoryFileSystem::normal(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::optional<std::string> MemoryFileSystem::find(const std::string& path) const {
  const std::string n = normal(path);
  if (files_.count(n)) return n;
  const std::string u = codec::upper(n);
  for (const auto& [stored, node] : files_)
    if (codec::upper(stored) == u) return stored;
  return std::nullopt;
}

std::string MemoryFileSystem::key(const std::string& path) const {
  return codec::upper(normal(path));
}

void MemoryFileSystem::put(const std::string& path, std::string bytes) {
  const std::string stored = find(path).value_or(normal(path));
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  files_[stored] = node;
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

int MemoryFileSystem::read_calls(const std::string& path) const {
  const auto stored = find(path);
  return stored ? files_.at(*stored)->read_calls : 0;
}

bool MemoryFileSystem::exists(const std::string& path) { return find(path).has_value(); }

std::optional<std::uint64_t> MemoryFileSystem::file_size(const std::string& path) {
  const auto stored = find(path);
  if (!stored) return std::nullopt;
  return files_.at(*stored)->bytes.size();
}

std::unique_ptr<platform::File> MemoryFileSystem::open(const std::string& stored, bool writable) {
  const std::string k = key(stored);
  std::optional<std::size_t> wl, rl;
  if (auto it = write_limit_.find(k); it != write_limit_.end()) wl = it->second;
  if (auto it = read_limit_.find(k); it != read_limit_.end()) rl = it->second;
  return std::make_unique<MemoryFile>(files_.at(stored), writable, wl, rl, false);
}

std::unique_ptr<platform::File> MemoryFileSystem::open_read(const std::string& path) {
  const auto stored = find(path);
  if (!stored || fail_open_.count(key(path))) return nullptr;
  return open(*stored, false);
}

std::unique_ptr<platform::File> MemoryFileSystem::open_update(const std::string& path) {
  const auto stored = find(path);
  if (!stored || fail_open_.count(key(path))) return nullptr;
  if (files_.at(*stored)->exclusive_holders > 0 || held_.count(key(path))) return nullptr;
  return open(*stored, true);
}

std::unique_ptr<platform::File> MemoryFileSystem::open_exclusive(const std::string& path) {
  const auto stored = find(path);
  if (!stored || fail_open_.count(key(path)) || held_.count(key(path))) return nullptr;
  auto node = files_.at(*stored);
  if (node->exclusive_holders > 0) return nullptr;
  const std::string k = key(*stored);
  std::optional<std::size_t> wl, rl;
  if (auto it = write_limit_.find(k); it != write_limit_.end()) wl = it->second;
  if (auto it = read_limit_.find(k); it != read_limit_.end()) rl = it->second;
  return std::make_unique<MemoryFile>(node, true, wl, rl, true);
}

bool MemoryFileSystem::in_use(const std::string& path) {
  const auto stored = find(path);
  return held_.count(key(path)) > 0 || (stored && files_.at(*stored)->exclusive_holders > 0);
}

std::unique_ptr<platform::File> MemoryFileSystem::create(const std::string& path) {
  if (fail_create_.count(key(path))) return nullptr;
  const std::string stored = find(path).value_or(normal(path));
  auto node = std::make_shared<Node>();
  if (auto it = files_.find(stored); it != files_.end()) {
    if (it->second->exclusive_holders > 0 || held_.count(key(path))) return nullptr;
    node = it->second;  // emptied in place: other handles see the same file
    node->bytes.clear();
  }
  files_[stored] = node;
  return open(stored, true);
}

std::unique_ptr<platform::ReplacementFile> MemoryFileSystem::create_replacement(
    const std::string& target) {
  if (fail_create_.count(key(target))) return nullptr;
  std::optional<std::size_t> wl;
  if (auto it = write_limit_.find(key(target)); it != write_limit_.end()) wl = it->second;
  // The limit counts bytes written to the replacement as if to the target itself.
  auto node = std::make_shared<Node>();
  auto file = std::make_unique<MemoryReplacement>(*this, target, node, wl);
  return file;
}

bool MemoryFileSystem::remove(const std::string& path) {
  const auto stored = find(path);
  if (!stored) return false;
  files_.erase(*stored);
  return true;
}

}  // namespace support
