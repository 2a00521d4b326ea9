// Native stand-ins: the same answers from POSIX calls, with "/" as the separator.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sys/Files.h"
#include "sys/Text.h"

namespace {
// Conversions between the core's UTF-16 paths and the byte strings the POSIX calls take.
std::string Native(std::u16string_view path) { return Utf16ToWtf8(path); }
std::u16string Text(const std::string& path) { return Wtf8ToUtf16(path); }
}  // namespace

std::u16string ExeFileName() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  // readlink writes no terminator and truncates silently, so a result filling the whole buffer
  // counts as failure and gives an empty name.
  if (n <= 0 || size_t(n) >= sizeof buf) return {};
  return Text(std::string(buf, size_t(n)));
}

std::u16string ExeFolder() {
  std::u16string name = ExeFileName();
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the result is empty; /opt/app/run
  // gives /opt/app/.
  return name.substr(0, name.rfind(u'/') + 1);
}

std::u16string LongPathName(std::u16string_view path) { return std::u16string(path); }

std::u16string WindowsFolder() { return {}; }

std::u16string TempFolder() {
  std::error_code ec;
  std::string temp = std::filesystem::temp_directory_path(ec).string();
  // Falls back to /tmp on error and appends the trailing slash callers expect.
  if (ec || temp.empty()) temp = "/tmp";
  if (temp.back() != '/') temp += '/';
  return Text(temp);
}

bool PathExists(std::u16string_view path) {
  struct stat st;
  return stat(Native(path).c_str(), &st) == 0;
}

int64_t FileSizeOf(std::u16string_view path) {
  struct stat st;
  // Only readable regular files get a size; folders and unreadable files give -1.
  if (stat(Native(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(Native(path).c_str(), R_OK) != 0)
    return -1;
  return int64_t(st.st_size);
}

bool FileCreationTime(std::u16string_view path, TFileTime& time) {
  // POSIX keeps no creation time everywhere; the status-change time stands in for it.
  struct stat st;
  if (stat(Native(path).c_str(), &st) != 0) return false;
  constexpr uint64_t kSecondsFrom1601 = 11644473600ull;
  // Adds the seconds from 1601 to 1970, then scales to 100-ns units: tv_sec 0 and tv_nsec 500 give
  // 11644473600 * 10^7 + 5.
  time = (uint64_t(st.st_ctim.tv_sec) + kSecondsFrom1601) * 10000000ull + uint64_t(st.st_ctim.tv_nsec) / 100;
  return true;
}

void ListFiles(std::u16string_view mask, TextList& list, bool withFolder) {
  std::string native = Native(mask);
  size_t slash = native.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  std::string pattern = native.substr(folder.size());
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    struct stat st;
    // stat follows links; directories, . and .. among them, are skipped, as are names that cannot
    // be stat'ed.
    if (stat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    // No flags, so a leading dot matches wildcards and hidden files are listed.
    if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    list.push_back(Text(withFolder ? folder + name : name));
  }
  closedir(dir);
}

bool HasFileAccess(uint32_t access_, std::u16string_view path) {
  int mode = 0;
  if (access_ & (kGenericRead | kGenericAll)) mode |= R_OK;
  if (access_ & (kGenericWrite | kGenericAll)) mode |= W_OK;
  if (access_ & (kGenericExecute | kGenericAll)) mode |= X_OK;
  // Generic-all asks for all three rights; no recognised bit falls back to an existence check.
  return access(Native(path).c_str(), mode == 0 ? F_OK : mode) == 0;
}

void CreatePlaceholderFile(std::u16string_view path) {
  std::ofstream file(Native(path), std::ios::binary | std::ios::trunc);
  if (file) file << ' ';
}
