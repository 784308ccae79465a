#include "platform/windows/windows_file_system.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/cp437.h"
#include "platform/temporary_name.h"
#include "platform/windows/wide.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_file_checks.h"
// clang-format off
#include <aclapi.h>  // needs windows.h first
// clang-format on

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Newer than some SDKs' headers: the rename by handle that may replace a file still open
// elsewhere (with FILE_SHARE_DELETE), as a POSIX rename does.
constexpr int kFileRenameInfoEx = 22;
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

FsError error_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {FsError::Kind::kNotFound, static_cast<int>(code)};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {FsError::Kind::kInUse, static_cast<int>(code)};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return {FsError::Kind::kExists, static_cast<int>(code)};
    default:
      return {FsError::Kind::kOther, static_cast<int>(code)};
  }
}

FsError last_error() { return error_of(GetLastError()); }

HANDLE open_handle(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

std::wstring directory_part(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring name_part(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\:");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What a replacement needs to know of the file it replaces.
struct OldFile {
  DWORD attributes = 0;
  std::uint64_t names = 0;  // its hard links
};

// What the file system keeps of the file at `path`, read through a handle opened for no access
// at all, so that no holder's share mode stands in the way.
Result<BY_HANDLE_FILE_INFORMATION> file_information(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = GetFileInformationByHandle(h, &info) != 0;
  const FsError error = got ? FsError() : last_error();
  CloseHandle(h);
  if (!got) return error;
  return info;
}

// The version of the file `handle` has open: its volume and file index, size, last write and
// last change (of its contents or its entry), the times in nanoseconds since 1970.
Result<FileIdentity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return last_error();
  FILE_BASIC_INFO basic{};
  const bool has_change =
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0;
  auto pair = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  // In units of 100 ns since 1601.
  constexpr std::int64_t kUnitsTo1970 = 116444736000000000;
  auto since_1970 = [](std::int64_t units) { return (units - kUnitsTo1970) * 100; };
  const auto written = static_cast<std::int64_t>(
      pair(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return FileIdentity{info.dwVolumeSerialNumber, pair(info.nFileIndexHigh, info.nFileIndexLow),
                      pair(info.nFileSizeHigh, info.nFileSizeLow), since_1970(written),
                      has_change ? since_1970(basic.ChangeTime.QuadPart) : 0};
}

Result<OldFile> old_file(const std::wstring& path) {
  const auto info = file_information(path);
  if (!info) return info.error();
  return OldFile{info->dwFileAttributes, info->nNumberOfLinks};
}

// Gives the file of `handle` the security descriptor of the file at `old`: its DACL (who may
// read and write it), then its owner and group where this process may set them. The DACL is
// what decides access; without it the file is as good as lost to its old readers.
Ownership keep_security(HANDLE handle, const std::wstring& old) {
  // FAT and the like keep no security descriptor: nothing to keep, nothing lost.
  DWORD volume_flags = 0;
  if (GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &volume_flags, nullptr,
                                    0) &&
      !(volume_flags & FILE_PERSISTENT_ACLS))
    return Ownership::kKept;
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  PSID owner = nullptr, group = nullptr, new_owner = nullptr, new_group = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR wanted = nullptr, now = nullptr;
  if (GetNamedSecurityInfoW(old.c_str(), SE_FILE_OBJECT, kWhat, &owner, &group, &dacl, nullptr,
                            &wanted) != ERROR_SUCCESS)
    return Ownership::kLost;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(wanted, &control, &revision);
  const SECURITY_INFORMATION inheritance = control & SE_DACL_PROTECTED
                                               ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION;
  const bool dacl_kept =
      SetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr,
                      nullptr, dacl, nullptr) == ERROR_SUCCESS;
  // Most often the owner is this user already; giving a file away needs a privilege.
  bool owner_kept =
      GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, &new_owner,
                      &new_group, nullptr, nullptr, &now) == ERROR_SUCCESS &&
      owner && group && EqualSid(owner, new_owner) && EqualSid(group, new_group);
  if (!owner_kept)
    owner_kept = SetSecurityInfo(handle, SE_FILE_OBJECT,
                                 OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner,
                                 group, nullptr, nullptr) == ERROR_SUCCESS;
  LocalFree(wanted);
  if (now) LocalFree(now);
  if (!dacl_kept) return Ownership::kLost;
  return owner_kept ? Ownership::kKept : Ownership::kGroupKept;
}

bool set_attributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

bool set_delete_mark(HANDLE handle, bool on) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = on ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

// The rename by handle with POSIX semantics (Windows 10 1709 and later, NTFS).
bool rename_over(HANDLE handle, const std::wstring& target) {
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(target.c_str(), MAX_PATH * 4, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return false;
  const std::size_t name_bytes = n * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;
  std::memcpy(buffer.data(), &flags, sizeof flags);  // the Flags member of the newer layout
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, full, name_bytes);
  return SetFileInformationByHandle(handle,
                                    static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileRenameInfoEx), info,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// The same file for every spelling of its path: full, upper case.
std::wstring file_key(const std::wstring& path) {
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  std::wstring key = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : path;
  if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

template <class Base>
class HandleFile : public Base {
 public:
  explicit HandleFile(HANDLE handle) : handle_(handle) {}
  ~HandleFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;

  Result<std::size_t> read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1 << 30));
      DWORD n = 0;
      if (!ReadFile(handle_, into.data() + done, chunk, &n, nullptr)) return last_error();
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  Status write(std::span<const std::uint8_t> from) override {
    std::size_t done = 0;
    while (done < from.size()) {
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(from.size() - done, 1 << 30));
      DWORD n = 0;
      if (!WriteFile(handle_, from.data() + done, chunk, &n, nullptr)) return last_error();
      if (n == 0) return error_of(ERROR_DISK_FULL);
      done += n;
    }
    return {};
  }

  Status seek(std::uint64_t offset) override {
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return error_of(ERROR_NEGATIVE_SEEK);
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) return last_error();
    return {};
  }
  Result<std::uint64_t> size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return last_error();
    return static_cast<std::uint64_t>(size.QuadPart);
  }
  Status flush() override {
    if (!FlushFileBuffers(handle_)) return last_error();
    return {};
  }
  Result<FileIdentity> identity() override { return identity_of(handle_); }

 protected:
  HANDLE handle_;
};

using WindowsFile = HandleFile<File>;

// The files this process holds exclusively, by key. A rename cannot replace a file that is open
// on every file system (wine's, FAT, Windows before 10), so the holder's own hold is let go of
// right before its replacement moves in.
class HeldFiles {
 public:
  struct Holder {
    virtual void let_go() = 0;  // closes the handle: the file reads and writes nothing after

   protected:
    ~Holder() = default;
  };

  static void add(const std::wstring& key, Holder* holder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_[key] = holder;
  }
  static void remove(const std::wstring& key, Holder* holder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = held_.find(key);
    if (it != held_.end() && it->second == holder) held_.erase(it);
  }
  // Lets go of this process's hold on `key`; false when it has none.
  static bool let_go(const std::wstring& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = held_.find(key);
    if (it == held_.end()) return false;
    it->second->let_go();
    held_.erase(it);
    return true;
  }

 private:
  static inline std::mutex mutex_;
  static inline std::map<std::wstring, Holder*> held_;
};

class HeldFile : public WindowsFile, HeldFiles::Holder {
 public:
  HeldFile(HANDLE handle, std::wstring key) : WindowsFile(handle), key_(std::move(key)) {
    HeldFiles::add(key_, this);
  }
  ~HeldFile() override { HeldFiles::remove(key_, this); }

 private:
  void let_go() override {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::wstring key_;
};

class WindowsReplacement : public HandleFile<ReplacementFile>, HeldFiles::Holder {
 public:
  WindowsReplacement(HANDLE handle, std::wstring target, std::wstring temporary)
      : HandleFile(handle), target_(std::move(target)), temporary_(std::move(temporary)) {
    marked_ = set_delete_mark(handle_, true);
  }
  ~WindowsReplacement() override {
    if (committed_) HeldFiles::remove(key_, this);
    // Marked files go when the handle closes; without the mark the name is removed here.
    if (!committed_ && !marked_) DeleteFileW(temporary_.c_str());
  }

  // The file was created with no sharing but rename and delete: it is held already.
  Status lock() override { return {}; }

  Result<Committed> commit(Naming naming) override {
    if (committed_) return error_of(ERROR_INVALID_FUNCTION);
    if (!FlushFileBuffers(handle_)) return last_error();
    // The old file's security descriptor, attributes and names, as the POSIX host keeps mode,
    // owner and group.
    Committed kept;
    DWORD attributes = 0;
    bool replacing = false;
    if (naming == Naming::kReplace) {
      const auto old = old_file(target_);
      if (!old && !old.error().not_found()) return old.error();
      replacing = old.ok();
      if (replacing) {
        attributes = old->attributes & kKeptAttributes;
        kept.old_names = old->names;
        kept.ownership = keep_security(handle_, target_);
      }
    }
    // A read-only file cannot be moved over: the mark comes off it for the move, and back on
    // the new file.
    const bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
    if (read_only && !SetFileAttributesW(target_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
      return last_error();
    if (marked_) {
      if (!set_delete_mark(handle_, false)) return last_error();
      marked_ = false;
    }
    FsError error{};
    auto move = [&](DWORD flags) {
      if (MoveFileExW(temporary_.c_str(), target_.c_str(), flags | MOVEFILE_WRITE_THROUGH))
        return true;
      error = last_error();
      return false;
    };
    bool moved;
    if (naming == Naming::kNew) {
      moved = move(0);  // fails where a file has the name
    } else {
      // An open target (a database its holder replaces) is replaced only by the POSIX-style
      // rename; where there is none, the holder is this process, which lets go of it first.
      moved = move(MOVEFILE_REPLACE_EXISTING) || rename_over(handle_, target_) ||
              (HeldFiles::let_go(key_) && move(MOVEFILE_REPLACE_EXISTING));
    }
    if (!moved) {
      if (read_only) SetFileAttributesW(target_.c_str(), attributes);
      marked_ = set_delete_mark(handle_, true);
      return held_elsewhere(target_, error);
    }
    committed_ = true;
    HeldFiles::add(key_, this);  // the hold now under the target's name
    // Set only now: a read-only or hidden file is not moved over the target as readily. The
    // handle was opened for writing its attributes, so this does not fail in practice.
    if (replacing) set_attributes(handle_, attributes);
    FlushFileBuffers(handle_);  // the rename is done; making it durable cannot undo it
    return kept;
  }

 private:
  void let_go() override {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  std::wstring target_;
  std::wstring key_ = file_key(target_);
  std::wstring temporary_;
  bool marked_ = false;
  bool committed_ = false;
};

// Only files on a disk are read, held or replaced: a device name (NUL, CON, COM1, ...) names the
// device in every directory. A log may go to a device.
enum class Kinds { kRegular, kAny };
const FsError kNotRegular{FsError::Kind::kOther, 0, {}, "not a regular file"};

bool on_disk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

Result<std::unique_ptr<File>> wrap(HANDLE handle, Kinds kinds = Kinds::kRegular) {
  if (handle == INVALID_HANDLE_VALUE) return last_error();
  if (kinds == Kinds::kRegular && !on_disk(handle)) {
    CloseHandle(handle);
    return kNotRegular;
  }
  return std::unique_ptr<File>(std::make_unique<WindowsFile>(handle));
}

// Symbolic links and junctions on the way to a file the run writes are followed only where their
// owner could have written what they lead to himself: a link of this user's, an administrator's
// or the system's, or one owned by the owner of what it points to. A run by an administrator so
// never writes where an ordinary account's link sends it.
constexpr const char* kForeignLink = "symbolic link owned by another user";

// The owner of the file or directory at `path` (the link itself with `link`), or null; freed
// with LocalFree through `descriptor`.
PSID owner_of(const std::wstring& path, bool link, PSECURITY_DESCRIPTOR& descriptor) {
  descriptor = nullptr;
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE h =
      CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  PSID owner = nullptr;
  const bool got = GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                   nullptr, nullptr, &descriptor) == ERROR_SUCCESS;
  CloseHandle(h);
  return got ? owner : nullptr;
}

// This process's user.
bool is_own_user(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  std::vector<unsigned char> buffer(256);
  DWORD needed = 0;
  bool same = false;
  if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()),
                           &needed) &&
      GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(needed);
  }
  if (GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()),
                          &needed))
    same = EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, sid) != 0;
  CloseHandle(token);
  return same;
}

bool trusted_owner(PSID sid) {
  return is_own_user(sid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(sid, WinLocalSystemSid);
}

// A symbolic link or a junction: reparse points of other kinds (a cloud file's placeholder,
// deduplicated data) are the files themselves.
bool is_link(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

// Done when every link on `path` may be followed; the refusal names the first that may not.
Status check_links_to_write(const std::string& path) {
  for (std::size_t end = 0; end != std::string::npos;) {
    end = path.find_first_of("/\\", end + 1);
    const std::string prefix = path.substr(0, end);
    if (prefix.empty() || prefix.back() == ':') continue;
    const std::wstring host = WindowsFileSystem::host_path(prefix);
    if (GetFileAttributesW(host.c_str()) == INVALID_FILE_ATTRIBUTES) return {};  // not there yet
    if (!is_link(host)) continue;
    PSECURITY_DESCRIPTOR link_descriptor = nullptr, target_descriptor = nullptr;
    const PSID link_owner = owner_of(host, true, link_descriptor);
    // What it points to, where that is there: a link to nothing may not be followed unless
    // trusted, as it could make a file anywhere.
    const PSID target_owner = link_owner ? owner_of(host, false, target_descriptor) : nullptr;
    const bool may = link_owner && (trusted_owner(link_owner) ||
                                    (target_owner && EqualSid(link_owner, target_owner)));
    if (link_descriptor) LocalFree(link_descriptor);
    if (target_descriptor) LocalFree(target_descriptor);
    if (!may) return FsError(FsError::Kind::kOther, 0, prefix, kForeignLink);
  }
  return {};
}

}  // namespace

std::wstring WindowsFileSystem::host_path(const std::string& path) {
  // A component in UTF-8 names letters that code page 437 lacks (from a command-line word or a
  // UTF-8 configuration line); the code page's own bytes are almost never UTF-8. Judged one
  // component at a time, as a UTF-8 setting may go on from a variable's code-page-437 value.
  std::wstring out;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find_first_of("/\\", at), path.size());
    const std::string_view component = std::string_view(path).substr(at, end - at);
    out += base::multi_byte_utf8(component) ? utf8_to_wide(component) : cp437_to_wide(component);
    if (end < path.size()) out += L'\\';
    at = end + 1;
  }
  return out;
}

Existence WindowsFileSystem::exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(host_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return {
        attributes & FILE_ATTRIBUTE_DIRECTORY ? Existence::Answer::kNo : Existence::Answer::kYes,
        {}};
  const FsError error = last_error();
  return {error.not_found() ? Existence::Answer::kNo : Existence::Answer::kCannotTell, error};
}

Result<std::uint64_t> WindowsFileSystem::file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(host_path(path).c_str(), GetFileExInfoStandard, &data))
    return last_error();
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return error_of(ERROR_ACCESS_DENIED);
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Result<FileIdentity> WindowsFileSystem::identity(const std::string& path) {
  // Attributes only, which no holder's share mode refuses.
  const HANDLE h = CreateFileW(host_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  const Result<FileIdentity> found = identity_of(h);
  CloseHandle(h);
  return found;
}

Result<std::unique_ptr<File>> WindowsFileSystem::open_read(const std::string& path) {
  return wrap(open_handle(host_path(path), GENERIC_READ, kShareAll, OPEN_EXISTING));
}

Result<std::unique_ptr<File>> WindowsFileSystem::open_update(const std::string& path) {
  if (const Status links = check_links_to_write(path); !links) return links.error();
  if (const Status writable = refuse_read_only(host_path(path)); !writable) return writable.error();
  return wrap(open_handle(host_path(path), GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING));
}

Result<std::unique_ptr<File>> WindowsFileSystem::open_exclusive(const std::string& path) {
  if (const Status links = check_links_to_write(path); !links) return links.error();
  const std::wstring host = host_path(path);
  if (const Status writable = refuse_read_only(host); !writable) return writable.error();
  const HANDLE h =
      open_handle(host, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return last_error();
  if (!on_disk(h)) {
    CloseHandle(h);
    return kNotRegular;
  }
  return std::unique_ptr<File>(std::make_unique<HeldFile>(h, file_key(host)));
}

Result<std::unique_ptr<File>> WindowsFileSystem::open_append(const std::string& path) {
  if (const Status links = check_links_to_write(path); !links) return links.error();
  // Append-only access: the system puts every write at the end as it is then.
  return wrap(open_handle(host_path(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                          kShareAll, OPEN_ALWAYS),
              Kinds::kAny);
}

Result<std::unique_ptr<ReplacementFile>> WindowsFileSystem::create_replacement(
    const std::string& target) {
  static unsigned counter = 0;
  if (const Status links = check_links_to_write(target); !links) return links.error();
  const std::wstring final_target = host_path(target);
  if (const Status writable = refuse_read_only(final_target); !writable) return writable.error();
  // A rename over a device name would fail only at the commit; refused before anything is
  // written. (A target that cannot be opened at all is left to the rename to judge.)
  const HANDLE probe = open_handle(final_target, 0, kShareAll, OPEN_EXISTING);
  if (probe != INVALID_HANDLE_VALUE) {
    const bool disk = on_disk(probe);
    CloseHandle(probe);
    if (!disk) return kNotRegular;
  }
  const std::wstring dir = directory_part(final_target), name = name_part(final_target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring temporary =
        dir + temporary_name(std::wstring_view(name), GetCurrentProcessId(), ++counter);
    // With the right to take over the old file's security descriptor where the creator has
    // it (the owner may always change the DACL; changing the owner needs more).
    HANDLE h = INVALID_HANDLE_VALUE;
    for (const DWORD security : {DWORD{WRITE_DAC | WRITE_OWNER}, DWORD{WRITE_DAC}, DWORD{0}}) {
      h = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | security,
                      FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    if (h != INVALID_HANDLE_VALUE)
      return std::unique_ptr<ReplacementFile>(
          std::make_unique<WindowsReplacement>(h, final_target, temporary));
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return last_error();
  }
  return error_of(ERROR_FILE_EXISTS);
}

}  // namespace platform
