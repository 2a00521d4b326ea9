#pragma once
// Shared pieces of the test programs: scratch places that clean up after themselves and text printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "sys/Text.h"

// gtest prints u16string as code units; show it as UTF-8 instead.
inline void PrintTo(const std::u16string& s, std::ostream* os) { *os << '"' << Utf16ToUtf8(s) << '"'; }

// A key below HKEY_CURRENT_USER\Software\QuellonTest that exists for one test and is deleted afterwards.
// Every key below `path` (empty ones too, `path` itself as "") with its values exactly as stored, key
// names upper-cased, so that two snapshots compare equal exactly when the trees hold the same data.
using RegSnapshot =
    std::map<std::u16string, std::map<std::u16string, std::pair<uint32_t, std::vector<uint8_t>>>>;
RegSnapshot TakeRegSnapshot(Registry& reg, RegRoot root, std::u16string_view path);

#ifdef _WIN32
// Imports `file` with the system's registry editor, silently; true when it ran and ended within two minutes.
bool RunRegeditImport(const std::u16string& file);
#endif

class ScratchKey {
 public:
  explicit ScratchKey(Registry& reg);
  ~ScratchKey();
  const std::u16string& Path() const { return path_; }
  std::u16string Sub(std::u16string_view name) const { return path_ + u"\\" + std::u16string(name); }

 private:
  Registry& reg_;
  std::u16string path_;
};

// Removes a file or a folder tree, trying each entry once and leaving what cannot go; links are removed
// themselves, never entered. (mingw's std::filesystem::remove_all can loop for ever on an entry it cannot
// remove, such as a file another thread or process still holds.)
void RemoveTree(const std::filesystem::path& path);

// A fresh temporary folder, removed with its contents afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& Path() const { return path_; }
  // The folder as a Windows-style path with a trailing backslash on Windows, a POSIX path natively.
  std::u16string Text() const;

 private:
  std::filesystem::path path_;
};

// Folder of the source tree (for test data files).
std::filesystem::path SourceDir();
// Folder of the running test program.
std::filesystem::path TestProgramDir();

// Seconds-resolution unique token for names.
std::u16string UniqueToken();
