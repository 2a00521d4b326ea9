/*
 * Computes Windows path names as text: it turns slashes into backslashes, joins names to a base
 * folder with JoinPath, and splits paths at their last backslash or colon. UniqueFileName builds
 * candidate names from a prefix, a hexadecimal number and an extension, and joins each to the
 * folder with JoinPath. A caller-supplied check says whether each one exists. Numbers come first
 * from one lazily seeded generator that all threads share under a lock, then from a sequential
 * walk. Only the overload without a check touches the file system, through PathExists.
 */
#include "sys/PathUtils.h"

#include <chrono>
#include <mutex>
#include <random>

#include "sys/Files.h"
#include "sys/Text.h"

std::u16string SlashesToBackslashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out) {
    if (c == u'/') c = u'\\';
  }
  return out;
}

std::u16string IncludeBackslash(std::u16string_view path) {
  if (path.empty()) return {};
  std::u16string out = SlashesToBackslashes(path);
  if (out.back() != u'\\') out += u'\\';
  return out;
}

std::u16string JoinPath(std::u16string_view base, std::u16string_view name) {
  // A name containing ":" anywhere, such as "D:\x", is kept on its own apart from slash
  // conversion, whatever the base is.
  if (name.find(u':') != std::u16string_view::npos) return SlashesToBackslashes(name);
  if (base.size() >= 2 && base[0] == u'\\' && base[1] == u'\\') return SlashesToBackslashes(name);
  // With a drive-letter base "C:\data", the name "/tmp/a" gives "C:\tmp\a" (the root of that
  // drive), while "sub/a" gives "C:\data\sub\a".
  if (base.size() >= 2 && base[1] == u':') {
    std::u16string n = SlashesToBackslashes(name);
    if (n.size() >= 2 && n[0] == u'\\') return std::u16string(base.substr(0, 2)) + n;
    return IncludeBackslash(base) + n;
  }
  return std::u16string(name);
}

namespace {
// The index just past the last "\" or ":", or 0 when there is none. For "C:\a\b.txt" it is 5, so
// FolderPart gives "C:\a\" and FileNamePart gives "b.txt".
size_t AfterLastSeparator(std::u16string_view path) {
  size_t pos = path.find_last_of(u"\\:");
  return pos == std::u16string_view::npos ? 0 : pos + 1;
}
}  // namespace

std::u16string FolderPart(std::u16string_view path) {
  return std::u16string(path.substr(0, AfterLastSeparator(path)));
}

std::u16string FileNamePart(std::u16string_view path) {
  return std::u16string(path.substr(AfterLastSeparator(path)));
}

std::u16string JoinToFolderOf(std::u16string_view path, std::u16string_view name) {
  return JoinPath(FolderPart(path), name);
}

std::u16string FileNameWithoutExt(std::u16string_view path) {
  std::u16string name = FileNamePart(path);
  size_t dot = name.rfind(u'.');
  // Only the file-name part is searched, so a dot in a folder name is never cut: "a.b\c" gives
  // "c", and ".profile" gives an empty name.
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

namespace {

// This is an exclusive bound: random draws and the walk both stay below it.
constexpr uint32_t kNameRange = 0xFFFFF;  // names use 0 .. 0xFFFFE

std::u16string CandidateName(std::u16string_view folder, std::u16string_view prefix, std::u16string_view extension,
                             uint32_t number) {
  std::u16string name(prefix);
  name += HexText(number, 1);
  name += u'.';
  name += extension;
  return JoinPath(folder, name);
}

// One generator serves the whole process. It is seeded on first use from the clock's low and high
// 32 bits XORed with random_device. The mutex serialises both the seeding and every draw, since
// mt19937 has no locking of its own.
uint32_t NextRandom() {
  static std::mutex mutex;
  static std::mt19937 generator;
  static bool seeded = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (!seeded) {
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    generator.seed(uint32_t(now) ^ uint32_t(uint64_t(now) >> 32) ^ std::random_device{}());
    seeded = true;
  }
  return std::uniform_int_distribution<uint32_t>(0, kNameRange - 1)(generator);
}

}  // namespace

std::u16string UniqueFileName(std::u16string_view folder, std::u16string_view prefix, std::u16string_view extension,
                              const PathExistsFn& exists) {
  // Random draws find a free name at once in any folder that is not nearly full; the walk afterwards
  // only guarantees an end when it is.
  for (int attempt = 0; attempt < 4096; ++attempt) {
    std::u16string path = CandidateName(folder, prefix, extension, NextRandom());
    if (!exists(path)) return path;
  }
  // This is reached only when all 4096 random draws hit existing names. The walk tries every
  // number from 0 to 0xFFFFE in order, so the empty result below means exists() was true for each
  // of them.
  for (uint32_t number = 0; number < kNameRange; ++number) {
    std::u16string path = CandidateName(folder, prefix, extension, number);
    if (!exists(path)) return path;
  }
  return {};
}

std::u16string UniqueFileName(std::u16string_view folder, std::u16string_view prefix,
                              std::u16string_view extension) {
  return UniqueFileName(folder, prefix, extension, [](const std::u16string& path) { return PathExists(path); });
}
