#pragma once
// Files as the tool sees them: a small interface with a real (POSIX) implementation and an
// in-memory fake for tests. Paths may use "/" or "\" as separators; a component without an exact
// match is matched ignoring letter case, because the tool upper-cases the paths it is given.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct File {
  virtual ~File() = default;  // closes the file
  // Bytes that arrived (fewer than asked at the end of the file or on a failure).
  virtual std::size_t read(std::span<std::uint8_t> into) = 0;
  // Bytes that went out (fewer than given on a failure such as a full disk).
  virtual std::size_t write(std::span<const std::uint8_t> from) = 0;
  virtual bool seek(std::uint64_t offset) = 0;
  virtual bool seek_end() = 0;
  virtual std::uint64_t size() = 0;
  virtual bool truncate(std::uint64_t size) = 0;
  // Everything written so far is on the disk (fsync).
  virtual bool flush() = 0;
};

// A new file that takes the place of `target` only when committed. Until then `target` is
// untouched; dropping it uncommitted (failure, break) leaves no trace of it.
struct ReplacementFile : File {
  // Takes the exclusive hold that open_exclusive takes, on this new file, so that it is already
  // held when it appears under the target's name. False when that failed.
  virtual bool lock() = 0;
  // Flushes, then atomically replaces the target (following a symbolic link, keeping the old
  // file's permissions). False when any of that failed; the target is then as it was. The handle
  // stays open on the file, now under the target's name, and keeps its hold.
  virtual bool commit() = 0;
};

struct FileSystem {
  virtual ~FileSystem() = default;
  virtual bool exists(const std::string& path) = 0;
  // Size from the directory entry; nullopt when there is no such file.
  virtual std::optional<std::uint64_t> file_size(const std::string& path) = 0;
  // Read-only, shared with other programs. Null: cannot open.
  virtual std::unique_ptr<File> open_read(const std::string& path) = 0;
  // Read and write, shared, positioned at the start, contents kept. Null: cannot open.
  virtual std::unique_ptr<File> open_update(const std::string& path) = 0;
  // Read and write for this process alone: fails at once (null) while another process holds
  // the file exclusively, and holds it until the handle is dropped.
  virtual std::unique_ptr<File> open_exclusive(const std::string& path) = 0;
  // True while another handle holds the file exclusively; tells "in use" apart from the other
  // reasons open_exclusive returns null.
  virtual bool in_use(const std::string& path) = 0;
  // Creates the file, or empties an existing one, for reading and writing. Null: cannot create,
  // also when another handle holds the file exclusively (it is then left as it is).
  virtual std::unique_ptr<File> create(const std::string& path) = 0;
  // A replacement for `target` in the same directory. Null: cannot create.
  virtual std::unique_ptr<ReplacementFile> create_replacement(const std::string& target) = 0;
  virtual bool remove(const std::string& path) = 0;
};

}  // namespace platform
