#pragma once
// Registry-export files (the text format of the system registry editor, version 5.00): the writer used for
// backups and for the cure file, the importer that applies such a file, and the small routines the scan rules
// share with them (a live value in the file's value syntax, shortcut targets).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Registry.h"

// Every "\" becomes "\\".
std::u16string DoubleBackslashes(std::u16string_view text);
// Every double quote gets a "\" before it.
std::u16string EscapeQuotes(std::u16string_view text);

// A live value in the file's value syntax. Line is Name "=" Data, or empty when nothing is to be written.
struct TValueLine {
  std::u16string Line;
  std::u16string Data;
  std::u16string Name;
};
// Reads the value `name` (empty: the default value) of `root`\`key`. Strings keep single backslashes in Data
// (quotes are escaped); see AddItem for the written form.
TValueLine BuildValueLine(Registry& reg, std::u16string_view root, std::u16string_view key, std::u16string_view name);

// Builds a registry-export file in memory: the byte-order mark and the header at once, then whole blocks.
// Nothing reaches the disk before SaveToFile.
class TRegExporter {
 public:
  explicit TRegExporter(Registry& reg = SystemRegistry());

  // One block with a value line from the topic database (single backslashes): every "\" is doubled, then
  // every "=DWORD:" becomes "=dword:". An empty line appends nothing.
  void AddRegItem(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aSectionValue);
  // One block with the live value `aSection` (empty: the default value) of string, expandable-string, 32-bit
  // or binary kind. A missing value or another kind appends nothing; a key that cannot be opened gives an
  // empty string ("@=" for the default value).
  void AddItem(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aSection);

  // Backup forms that give the registry back exactly, every value kind included:
  // one value as stored (hex(n) forms where the plain syntax would change its kind or data); a value that does
  // not exist gives a deletion line, so that importing the backup removes a value the cure created.
  // Returns false when the key cannot be read (nothing appended).
  bool AddValue(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aName);
  // The key with every value and every subkey, recursively, empty keys included. False (nothing appended)
  // when the key does not exist.
  bool AddKey(std::u16string_view aRoot, std::u16string_view aKey);
  // "name"=- (or @=-): importing removes the value.
  void AddValueDeletion(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aName);
  // [-root\key]: importing removes the key with its subkeys.
  void AddKeyDeletion(std::u16string_view aRoot, std::u16string_view aKey);

  // Writes the whole image, creating or replacing the file. False when the file cannot be written.
  [[nodiscard]] bool SaveToFile(std::u16string_view aFileName, FileSystem& fs = SystemFileSystem()) const;

  // The file image: the byte-order mark, the header and the blocks, UTF-16 little-endian.
  const std::vector<uint8_t>& Image() const { return image_; }
  // Number of blocks appended so far.
  size_t BlockCount() const { return blocks_; }

 private:
  void Append(std::u16string_view text);
  void AppendBlock(std::u16string_view root, std::u16string_view key, std::u16string_view valueText);
  void AppendKeyTree(RegRoot root, std::u16string_view rootName, std::u16string_view key, int depth);

  Registry& reg_;
  std::vector<uint8_t> image_;
  size_t blocks_ = 0;
};

// The value line of a raw value in the exact backup form: "name"=data, @=data.
std::u16string ExactValueLine(std::u16string_view name, const RegRawValue& value);

// What an import did. Line is the 1-based line of the file the error is about (0: the file as a whole).
struct TRegImportReport {
  bool Ok = false;
  int Line = 0;
  std::u16string Error;
  size_t Applied = 0;  // operations carried out before the end or the failure
};

// Applies a registry-export file (UTF-16 "Windows Registry Editor Version 5.00" with byte-order mark, or ANSI
// "REGEDIT4") through `reg`. The whole file is parsed first: a missing, unreadable or malformed file changes
// nothing and gives false. Then every operation is applied in order; the first failed write stops the import
// and is reported (the operations before it stay applied).
bool ImportRegFile(std::u16string_view aFileName, Registry& reg = SystemRegistry(), FileSystem& fs = SystemFileSystem(),
                   TRegImportReport* report = nullptr);
// The same on a file image in memory.
TRegImportReport ImportRegImage(const std::vector<uint8_t>& image, Registry& reg);

// The target path of a shell shortcut (.lnk), as the shell-link object reports it with the UNC-priority flag;
// empty for a file that is not a readable shortcut. nullopt when the shell-link object cannot be created.
// Natively there is no shell-link object: always empty.
std::optional<std::u16string> ResolveShortcut(std::u16string_view aFileName);
