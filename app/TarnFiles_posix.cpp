/*
 * Implements the file calls with std::filesystem and POSIX, converting each UTF-16 path to UTF-8
 * through Native, which also turns backslashes into slashes. Failures answer false, an empty list,
 * nullopt or the input path. Only WriteFileBytes throws. The decimal separator is always a dot.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/TarnFiles.h"
#include "sys/Text.h"

namespace fs = std::filesystem;

namespace tarnio {
namespace {
// Example: u"lang\\en.lng" becomes "lang/en.lng"; every backslash is replaced, so a name that
// contains a literal backslash cannot be addressed.
fs::path Native(std::u16string_view path) {
  std::string text = Utf16ToUtf8(path);
  for (auto& c : text)
    if (c == '\\') c = '/';
  return fs::path(text);
}
}  // namespace

bool ReadFileBytes(std::u16string_view path, std::string& bytes) {
  std::ifstream in(Native(path), std::ios::binary);
  // The folder check makes a directory answer false instead of an empty byte string.
  if (!in || fs::is_directory(Native(path))) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  // Reaching end of file sets eofbit and failbit but not badbit, so only a real read error answers
  // false.
  return !in.bad();
}

void WriteFileBytes(std::u16string_view path, std::string_view bytes) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
  // A failure to open or to write throws; when errno is zero, EIO gives the exception a nonzero
  // code.
  if (!out) throw std::system_error(errno ? errno : EIO, std::generic_category(), "write " + Utf16ToUtf8(path));
}

bool FileExists(std::u16string_view path) {
  std::error_code ec;
  return fs::is_regular_file(Native(path), ec);
}

bool FolderExists(std::u16string_view path) {
  std::error_code ec;
  return fs::is_directory(Native(path), ec);
}

bool ForceFolder(std::u16string_view path) {
  std::error_code ec;
  // Errors go into ec and are ignored; the answer comes from checking the folder afterwards, so a
  // folder that already exists answers true.
  fs::create_directories(Native(path), ec);
  return FolderExists(path);
}

std::u16string LongPathName(std::u16string_view path) { return std::u16string(path); }

void CreatePlaceholderFile(std::u16string_view path) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  if (out) out << ' ';
}

// access checks the real user's permission bits on the path and answers false on any error,
// including a missing path.
bool HasWriteAccess(std::u16string_view path) { return access(Native(path).c_str(), W_OK) == 0; }

std::optional<int64_t> CreationTime(std::u16string_view path) {
  // Linux keeps no portable creation time; the change time stands in for it.
  struct stat st {};
  if (stat(Native(path).c_str(), &st) != 0) return std::nullopt;
  return int64_t(st.st_ctime);
}

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<std::u16string> ListFilesWithSuffix(std::u16string_view folder, std::u16string_view suffix) {
  std::vector<std::u16string> names;
  std::error_code ec;
  // Iteration stops at the first error and returns the names found so far; a missing folder gives
  // an empty list.
  for (auto it = fs::directory_iterator(Native(folder), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    std::u16string name = Utf8ToUtf16(it->path().filename().string());
    if (EndsWithText(name, suffix)) names.push_back(name);
  }
  return names;
}

}  // namespace tarnio

namespace tarnio {
char16_t LocaleDecimalSeparator() { return u'.'; }
}  // namespace tarnio
