#pragma once
// Decorators of the file interfaces start from these: each forwards every call to the object it
// wraps, so that a decorator overrides only the calls it changes, and a call added to an
// interface reaches the wrapped object through every decorator without each being taught it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// An open file over another: `Interface` is File or ReplacementFile. The wrapped file is the
// caller's (a reference), or the wrapper's own from then on (a unique_ptr).
template <class Interface>
class BasicFileWrapper : public Interface {
 public:
  explicit BasicFileWrapper(Interface& target) : target_(&target) {}
  explicit BasicFileWrapper(std::unique_ptr<Interface> owned)
      : owned_(std::move(owned)), target_(owned_.get()) {}

  Result<std::size_t> read(std::span<std::uint8_t> into) override { return target_->read(into); }
  Status write(std::span<const std::uint8_t> from) override { return target_->write(from); }
  Status seek(std::uint64_t offset) override { return target_->seek(offset); }
  Result<std::uint64_t> size() override { return target_->size(); }
  Status flush() override { return target_->flush(); }
  Result<FileIdentity> identity() override { return target_->identity(); }

 protected:
  Interface& target() const { return *target_; }

 private:
  std::unique_ptr<Interface> owned_;
  Interface* target_;
};

class FileWrapper : public BasicFileWrapper<File> {
 public:
  using BasicFileWrapper::BasicFileWrapper;
};

class ReplacementFileWrapper : public BasicFileWrapper<ReplacementFile> {
 public:
  using BasicFileWrapper::BasicFileWrapper;

  Status lock() override { return target().lock(); }
  Result<Committed> commit(Naming naming) override { return target().commit(naming); }
};

// A file system over another, which stays the caller's and must outlive the wrapper.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

  Existence exists(const std::string& path) override { return target_.exists(path); }
  Result<std::uint64_t> file_size(const std::string& path) override {
    return target_.file_size(path);
  }
  Result<FileIdentity> identity(const std::string& path) override { return target_.identity(path); }
  Result<std::unique_ptr<File>> open_read(const std::string& path) override {
    return target_.open_read(path);
  }
  Result<std::unique_ptr<File>> open_update(const std::string& path) override {
    return target_.open_update(path);
  }
  Result<std::unique_ptr<File>> open_exclusive(const std::string& path) override {
    return target_.open_exclusive(path);
  }
  Result<std::unique_ptr<File>> open_append(const std::string& path) override {
    return target_.open_append(path);
  }
  Result<std::unique_ptr<File>> open_append_now(const std::string& path) override {
    return target_.open_append_now(path);
  }
  Result<std::unique_ptr<ReplacementFile>> create_replacement(const std::string& target) override {
    return target_.create_replacement(target);
  }
  Status can_replace(const std::string& target) override { return target_.can_replace(target); }
  std::vector<CaseChoice> take_case_choices() override { return target_.take_case_choices(); }

 protected:
  FileSystem& target() const { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace platform
