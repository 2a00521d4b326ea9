/*
 * Path helpers that accept both backslash and slash as separators.
 */
#include "cure/CureFiles.h"

namespace {
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
}  // namespace

std::u16string JoinFolderName(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  std::u16string joined(folder);
  if (!IsSeparator(joined.back())) {
    // A separator is added only when the folder does not already end in one. The slash is chosen
    // only when the folder has slashes and no backslash: "/tmp/x" gives "/tmp/x/a", while "C:\\B"
    // gives "C:\\B\\a".
    bool posix = joined.find(u'/') != std::u16string::npos && joined.find(u'\\') == std::u16string::npos;
    joined += posix ? u'/' : u'\\';
  }
  joined += name;
  return joined;
}

std::u16string NameOfPath(std::u16string_view path) {
  size_t pos = path.find_last_of(u"\\/");
  // A path with no separator is returned whole.
  return std::u16string(pos == std::u16string_view::npos ? path : path.substr(pos + 1));
}
