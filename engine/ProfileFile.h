#pragma once
// Reader and writer of INI-style files with the semantics of the Windows profile functions
// (GetPrivateProfileString, WritePrivateProfileString), working on the whole file in memory:
// - encoding by byte-order mark: UTF-8, UTF-16 LE, UTF-16 BE; otherwise the ANSI code page;
// - lines end at any run of CR and LF; blanks (TAB..CR, ^Z, space) around lines, keys and values dropped;
// - "[name]" up to the last ']' starts a section (name trimmed); a '[' line without ']' is an ordinary line;
// - section and key names match without regard to case; the first section and the first key of a name
//   win, a repeated section is ignored for lookups;
// - a line without '=' is invisible to listings, but as the first key of its name it hides later ones;
// - lines beginning with ';' are comments; '#' and an inline ';' are ordinary text;
// - a read value loses a matching outer pair of '"' or '\'' and is cut to the caller's buffer (2047
//   characters by default), exactly as the profile functions copy it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sys/Text.h"

class ProfileFile {
 public:
  // Characters a read returns at most, as with the usual 2048-character buffer.
  static constexpr size_t kDefaultBuffer = 2048;

  ProfileFile() = default;
  // Parses the bytes of a file.
  static ProfileFile FromBytes(std::string_view bytes);
  // Parses UTF-16 text that has already been decoded.
  static ProfileFile FromText(std::u16string_view text);

  // Every section name in file order, repeated sections included (GetPrivateProfileSectionNames).
  std::vector<std::u16string> SectionNames() const;
  bool HasSection(std::u16string_view section) const { return FindSection(section) != nullptr; }
  // Key names of the first section of that name, in file order, duplicates included, without comments
  // and lines lacking '=' (GetPrivateProfileString with no key).
  std::vector<std::u16string> KeyNames(std::u16string_view section) const;
  // The value as GetPrivateProfileString returns it with a buffer of `buffer` characters; nullopt when
  // the key is absent or its first line has no '=' (the caller's default applies).
  std::optional<std::u16string> Read(std::u16string_view section, std::u16string_view key,
                                     size_t buffer = kDefaultBuffer) const;
  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view defaultValue) const;
  // Every listed key with the value a read of that key gives, in file order (a duplicate key therefore
  // repeats the first one's value).
  std::vector<std::pair<std::u16string, std::u16string>> ReadSectionValues(std::u16string_view section) const;

 private:
  struct Entry {
    std::u16string name;
    std::u16string value;
    bool hasValue = false;
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
    // First entry of each key name.
    std::unordered_map<std::u16string, size_t, TextCaseHash, TextCaseEqual> firstEntry;
  };
  const Section* FindSection(std::u16string_view name) const;
  const Entry* FindEntry(const Section& section, std::u16string_view key) const;

  std::vector<Section> sections_;  // [0] holds the lines before the first header (nameless)
  std::unordered_map<std::u16string, size_t, TextCaseHash, TextCaseEqual> firstSection_;
};

// Decodes file bytes as the profile functions do: BOM-selected Unicode form, else the ANSI code page.
std::u16string DecodeProfileBytes(std::string_view bytes);

// Builds a profile file in memory with WritePrivateProfileString's rules (a section and key are found
// without regard to case and replaced in place, otherwise appended; leading blanks of a value dropped)
// and renders it as "[section]" and "key=value" lines with CR LF.
class ProfileWriter {
 public:
  void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  std::u16string Text() const;
  // The file's bytes: ANSI when every character has an ANSI form, otherwise UTF-16 LE with a BOM, so that
  // nothing is lost.
  std::string Bytes() const;

 private:
  struct Section {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> entries;
  };
  std::vector<Section> sections_;
};

// Whole-file access by a UTF-16 path (the seam through which the topic database is read and written).
std::optional<std::string> ReadWholeFile(const std::u16string& path);
bool WriteWholeFile(const std::u16string& path, std::string_view bytes);
bool FileExistsAt(const std::u16string& path);
