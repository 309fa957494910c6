#include "platform/platform.h"

// windows.h before the other Windows headers, which need what it declares.
// clang-format off
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace lantaro::platform {
namespace {
std::wstring widen_utf8(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}
}  // namespace

bool open_with_shell(const std::string& path_or_url_utf8) {
  auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", widen_utf8(path_or_url_utf8).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return rc > 32;
}

bool has_handler_for(std::string_view extension, std::string_view /*mime_type*/) {
  std::wstring ext = widen_utf8(std::string(extension));
  DWORD size = 0;
  HRESULT hr = AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE, ext.c_str(),
                                 nullptr, nullptr, &size);
  return hr == S_FALSE || (SUCCEEDED(hr) && size > 0);
}

namespace {

std::optional<FileStamp> stamp_of_file(const wchar_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime);
  return FileStamp{size, ticks * 100};
}

std::optional<FileRead> read_whole_file(const wchar_t* path, std::string& bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    return std::nullopt;
  }
  FileRead result;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  result.stamp = FileStamp{size, ticks * 100, static_cast<std::uint32_t>(info.nNumberOfLinks)};
  // One byte more than announced, so that a file that grew meanwhile shows it.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  bool failed = false;
  while (got < bytes.size()) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + got, want, &n, nullptr)) {
      failed = true;
      break;
    }
    if (n == 0) break;
    got += n;
    if (got < bytes.size() && got >= size) break;  // a short read: the end of the file
  }
  CloseHandle(file);
  if (failed) return std::nullopt;
  result.complete = got == size;
  bytes.resize(std::min<std::size_t>(got, static_cast<std::size_t>(size)));
  return result;
}

}  // namespace

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  return stamp_of_file(path.c_str());
}

std::optional<FileRead> read_file(const std::filesystem::path& path, std::string& bytes) {
  return read_whole_file(path.c_str(), bytes);
}

std::optional<FolderId> identity_of(const std::filesystem::path& path) {
  // Folders open only with backup semantics; asking for no access at all still tells the identity.
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool told = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!told) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Windows offers no lookup relative to an open folder through this interface: whole paths.
FolderCursor::~FolderCursor() = default;

// Without a folder handle there is no identity to tell; the document cache then checks each file.
std::optional<FolderId> FolderCursor::enter_folder_of(const NativePath&) { return std::nullopt; }

// Nothing is watched here: every cached file is checked on each use.
struct FolderWatch::State {};
FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {}
FolderWatch::~FolderWatch() = default;
bool FolderWatch::watch(const FolderCursor&) { return false; }
FolderWatch::Changes FolderWatch::collect_changes(std::vector<FolderId>&) { return Changes::None; }

std::optional<FileStamp> FolderCursor::file_stamp(const NativePath& path) {
  return stamp_of_file(path.c_str());
}

std::optional<FileRead> FolderCursor::read_file(const NativePath& path, std::string& bytes) {
  return read_whole_file(path.c_str(), bytes);
}

std::optional<std::size_t> FolderCursor::read_file_into(const NativePath& path,
                                                        std::string& buffer) {
  const std::optional<FileRead> read = read_whole_file(path.c_str(), buffer);
  if (!read) return std::nullopt;
  return buffer.size();
}

bool list_folder(const NativePath& folder, std::vector<FolderEntry>& entries) {
  NativePath path = folder;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  const std::size_t name_at = path.size();
  path += L'*';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path.c_str(), &data);
  // Only a folder without even "." and ".." (an empty drive) has no first entry; a folder the user
  // may not list (access denied) or one gone meanwhile is not empty but unknown.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                      (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                       data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!link) entries.push_back({NativePath(name), FolderEntry::Kind::Folder});
      continue;
    }
    if (link) {  // read like the file it leads to, if it leads to one
      path.replace(name_at, NativePath::npos, name);
      HANDLE target =
          CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (target == INVALID_HANDLE_VALUE) continue;
      BY_HANDLE_FILE_INFORMATION info;
      const bool file = GetFileInformationByHandle(target, &info) &&
                        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
      CloseHandle(target);
      if (!file) continue;
    }
    entries.push_back({NativePath(name), FolderEntry::Kind::File, link});
  } while (FindNextFileW(find, &data));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  return complete;
}

void release_free_memory() {
  // The process heap decommits free memory on its own; compacting merges what is left over.
  HeapCompact(GetProcessHeap(), 0);
}

std::uint64_t physical_memory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

std::tm local_time(std::time_t seconds) {
  std::tm out{};
  if (localtime_s(&out, &seconds) != 0) out = std::tm{};
  return out;
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  }
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) {
    const int length = static_cast<int>(wcslen(wide[i]));
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr, 0, nullptr, nullptr);
    std::string arg(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], length, arg.data(), n, nullptr, nullptr);
    out.push_back(std::move(arg));
  }
  LocalFree(wide);
  return out;
}

namespace {

// Text for a console window, written through WriteConsoleW. Through the C runtime a console gets
// the UTF-8 bytes of a character in separate writes and decodes each byte alone, so Chinese
// turns into replacement marks. Gathers whole characters and writes them as UTF-16 when full,
// flushed or, for an unbuffered stream such as std::cerr, after each output operation.
class ConsoleBuffer final : public std::streambuf {
 public:
  ConsoleBuffer(std::ostream& stream, HANDLE console)
      : stream_(stream), console_(console), replaced_(stream.rdbuf(this)) {
    setp(bytes_, bytes_ + sizeof bytes_);
  }
  ~ConsoleBuffer() override {
    sync();
    stream_.rdbuf(replaced_);
  }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    write_complete();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override {
    write_complete();
    return 0;
  }

 private:
  // Writes the buffer up to its last whole UTF-8 sequence; the bytes of a character cut off by
  // the buffer's end wait for the rest of it.
  void write_complete() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    std::size_t whole = size;
    std::size_t back = 0;
    while (back < 3 && back < size &&
           (static_cast<unsigned char>(bytes_[size - 1 - back]) & 0xC0) == 0x80)
      ++back;
    if (back < size) {
      const auto lead = static_cast<unsigned char>(bytes_[size - 1 - back]);
      const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (needed > back + 1) whole = size - 1 - back;
    }
    if (whole > 0) {
      const int n = MultiByteToWideChar(CP_UTF8, 0, bytes_, static_cast<int>(whole), nullptr, 0);
      wide_.resize(static_cast<std::size_t>(n));
      MultiByteToWideChar(CP_UTF8, 0, bytes_, static_cast<int>(whole), wide_.data(), n);
      for (DWORD done = 0, written = 0; done < wide_.size(); done += written)
        if (!WriteConsoleW(console_, wide_.data() + done, static_cast<DWORD>(wide_.size() - done),
                           &written, nullptr) ||
            written == 0)
          break;  // a console that refuses text cannot be helped here
    }
    std::memmove(bytes_, bytes_ + whole, size - whole);
    setp(bytes_, bytes_ + sizeof bytes_);
    pbump(static_cast<int>(size - whole));
  }

  std::ostream& stream_;
  HANDLE console_;
  std::streambuf* replaced_;
  char bytes_[1 << 14];
  std::wstring wide_;
};

// The console behind a standard handle; null when the handle is a file, a pipe or nothing.
HANDLE console_of(DWORD standard_handle) {
  HANDLE handle = GetStdHandle(standard_handle);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return nullptr;
  return handle;
}

}  // namespace

void use_utf8_console() {
  SetConsoleOutputCP(CP_UTF8);
  // The C runtime would turn each "\n" into "\r\n" in text mode.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Redirected output keeps the bytes above; a console window gets whole characters. Constructed
  // after the standard streams, so destroyed (and flushed) before them at exit.
  if (HANDLE console = console_of(STD_OUTPUT_HANDLE)) static ConsoleBuffer out(std::cout, console);
  if (HANDLE console = console_of(STD_ERROR_HANDLE)) static ConsoleBuffer err(std::cerr, console);
}

void keep_frame_fixed(std::uintptr_t native_window) {
  auto* window = reinterpret_cast<HWND>(native_window);
  if (!window) return;
  // A thick frame is what makes the edges draggable; the maximize box works without it.
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, (style & ~LONG_PTR{WS_THICKFRAME}) | WS_MAXIMIZEBOX);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

std::string executable_path() {
  std::vector<wchar_t> buf(32768);
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n == 0) return {};
  int len = WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(n), nullptr, 0, nullptr,
                                nullptr);
  std::string out(static_cast<size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(n), out.data(), len, nullptr,
                      nullptr);
  return out;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& ec) {
  const ULONGLONG give_up = GetTickCount64() + 1000;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      ec.clear();
      return true;
    }
    const DWORD error = GetLastError();
    const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                        error == ERROR_ACCESS_DENIED;
    if (!in_use || GetTickCount64() >= give_up) {
      ec = std::error_code(static_cast<int>(error), std::system_category());
      return false;
    }
    Sleep(20);
  }
}

std::FILE* create_new_file(const std::filesystem::path& path) {
  // Shared for deletion: the console handler below removes the file while it is still open
  // (a C runtime open would refuse that).
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

namespace {

// The console calls its handlers on a thread of their own, so a plain lock will do. An empty
// entry is a free slot.
constexpr std::size_t kGuardSlots = 8;
struct HeldFiles {
  std::mutex lock;
  std::vector<std::wstring> paths;
};
HeldFiles& held_files() {
  // Never destroyed: the handler may run while the program's statics are being torn down.
  static HeldFiles* files = new HeldFiles;
  return *files;
}

BOOL WINAPI remove_held_files(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  HeldFiles& files = held_files();
  std::lock_guard<std::mutex> locked(files.lock);
  // A file still open (shared for deletion) goes when the ending program closes it.
  for (const std::wstring& path : files.paths)
    if (!path.empty()) DeleteFileW(path.c_str());
  return FALSE;  // the next handler, the system's in the end, ends the program as usual
}

}  // namespace

void TemporaryFileGuard::hold(const std::filesystem::path& path) {
  release();
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(remove_held_files, TRUE); });
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  HeldFiles& files = held_files();
  std::lock_guard<std::mutex> locked(files.lock);
  for (std::size_t i = 0; i < kGuardSlots; ++i) {
    if (i == files.paths.size()) files.paths.emplace_back();
    if (!files.paths[i].empty()) continue;
    files.paths[i] = ec ? path.native() : absolute.native();
    slot_ = static_cast<int>(i);
    return;
  }
}

void TemporaryFileGuard::release() {
  if (slot_ < 0) return;
  HeldFiles& files = held_files();
  std::lock_guard<std::mutex> locked(files.lock);
  files.paths[static_cast<std::size_t>(slot_)].clear();
  slot_ = -1;
}

}  // namespace lantaro::platform
