/*
 * Helpers shared by the test programs: unique name tokens, a recursive registry snapshot, a silent
 * registry import, and a scratch registry key and scratch folder that are created in their
 * constructors and removed in their destructors. ScratchKey and ScratchDir both build their names
 * from UniqueToken, so parallel or repeated runs get separate places. ScratchDir's destructor goes
 * through RemoveTree, which walks a tree once and leaves behind whatever it cannot delete.
 * SourceDir and TestProgramDir locate test data and helper programs.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <random>
#include <vector>

#ifdef _WIN32
#include "platform/Win32.h"
#else
#include <unistd.h>
#endif

// The result is a hex time part, "_" and a per-process counter, so two calls in the same process
// differ in the counter even when the clock reading repeats.
std::u16string UniqueToken() {
  static std::atomic<unsigned> counter{0};
  // Drawn once per process and mixed into the time, so two processes that read the same clock
  // value still get different tokens unless their seeds match too.
  static const unsigned seed = std::random_device{}();
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return HexText(uint64_t(now) ^ seed, 8) + u"_" + IntToText(counter++);
}

namespace {
// path is the full key path used to open the key; relative is the same key named from the snapshot
// root and serves as the map key. For example, root "Software\X" with subkey "A" and its subkey
// "B" gives "", "A" and "A\B", each upper-cased.
void AddToSnapshot(Registry& reg, RegRoot root, const std::u16string& path, const std::u16string& relative,
                   RegSnapshot& out) {
  auto key = reg.OpenRead(root, path);
  // A key that cannot be opened adds nothing, so a missing root gives an empty snapshot.
  if (!key) return;
  // The entry is made before any values are read, so keys without values still appear with an
  // empty value map.
  auto& values = out[UpperText(relative)];
  for (const auto& name : key->ValueNames())
    if (auto raw = key->ReadRaw(name)) values[name] = {raw->type, raw->data};
  for (const auto& sub : key->SubKeyNames())
    AddToSnapshot(reg, root, path + u"\\" + sub, relative.empty() ? sub : relative + u"\\" + sub, out);
}
}  // namespace

// Starts the walk at the root with an empty relative name, which is why the root itself is stored
// under "".
RegSnapshot TakeRegSnapshot(Registry& reg, RegRoot root, std::u16string_view path) {
  RegSnapshot snapshot;
  AddToSnapshot(reg, root, std::u16string(path), u"", snapshot);
  return snapshot;
}

#ifdef _WIN32
// Returns only whether regedit ended in time; its exit code is not looked at.
bool RunRegeditImport(const std::u16string& file) {
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::wstring exe = std::wstring(windows) + L"\\regedit.exe";
  std::wstring cmd = L"\"" + exe + L"\" /s \"" + WStr(file) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's writable buffer rather
  // than a literal.
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  // 120000 ms is the two minutes; on a time-out the child keeps running and only the handles are
  // closed.
  bool ended = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return ended;
}
#endif

ScratchKey::ScratchKey(Registry& reg) : reg_(reg), path_(u"Software\\QuellonTest\\" + UniqueToken()) {
  // The opened key that is returned is not kept; only the path is remembered for the destructor.
  reg_.OpenOrCreate(RegRoot::CurrentUser, path_);
}

ScratchKey::~ScratchKey() {
  reg_.DeleteKey(RegRoot::CurrentUser, path_);
}

ScratchDir::ScratchDir() {
  // The throwing create_directories is used, so a folder that cannot be made ends the test with an
  // exception.
  path_ = std::filesystem::temp_directory_path() / ("quellon-test-" + Utf16ToUtf8(UniqueToken()));
  std::filesystem::create_directories(path_);
}

void RemoveTree(const std::filesystem::path& path) {
#ifdef _WIN32
  std::wstring p = path.wstring();
  DWORD attributes = GetFileAttributesW(p.c_str());
  // A path that does not exist, or cannot be queried, is left alone.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Read-only and similar attributes are cleared first, because DeleteFileW refuses a read-only
    // file.
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(p.c_str());
    return;
  }
  // Reparse points such as junctions are not listed, so the walk never leaves the tree through
  // them; RemoveDirectoryW below removes the link itself.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((p + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      // Names are gathered and the search handle is closed before any child is removed, so no
      // entry is deleted while the listing is still open.
      std::vector<std::wstring> names;
      do {
        std::wstring_view name(data.cFileName);
        if (name != L"." && name != L"..") names.emplace_back(name);
      } while (FindNextFileW(find, &data));
      FindClose(find);
      for (const auto& name : names) RemoveTree(path / name);
    }
  }
  RemoveDirectoryW(p.c_str());
#else
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder counts as a non-folder and is
  // removed without being entered.
  auto status = std::filesystem::symlink_status(path, ec);
  if (ec) return;
  if (std::filesystem::is_directory(status)) {
    std::vector<std::filesystem::path> children;
    // Listing stops at the first error; the children found up to then are still removed.
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      children.push_back(it->path());
    for (const auto& child : children) RemoveTree(child);
  }
  // A folder that still holds something cannot be removed, and the error is dropped.
  std::filesystem::remove(path, ec);
#endif
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

std::u16string ScratchDir::Text() const {
#ifdef _WIN32
  std::u16string text = U16(path_.wstring());
  if (!text.empty() && text.back() != u'\\') text += u'\\';
  return text;
#else
  // path_ is built with operator/, so it has no trailing slash of its own and exactly one is
  // added.
  return Utf8ToUtf16(path_.string()) + u"/";
#endif
}

std::filesystem::path SourceDir() {
#ifdef _WIN32
  // Wine maps the Linux root to drive Z:.
  return std::filesystem::path(std::string("Z:") + QUELLON_SOURCE_DIR_FOR_SUPPORT).make_preferred();
#else
  return std::filesystem::path(QUELLON_SOURCE_DIR_FOR_SUPPORT);
#endif
}

std::filesystem::path TestProgramDir() {
#ifdef _WIN32
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(buf).parent_path();
#else
  char buf[4096];
  // readlink writes no terminator, so one byte is kept free for it; on failure n is -1, the buffer
  // becomes empty and the result is an empty path.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  buf[n > 0 ? n : 0] = 0;
  return std::filesystem::path(buf).parent_path();
#endif
}
