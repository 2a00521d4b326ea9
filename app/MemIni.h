#pragma once
// An INI text held in memory: "[Section]" lines and "name=value" lines. Section and entry names compare
// case-insensitively; a repeated section or entry name is found by its first occurrence. Names and values
// are trimmed. Lines that are not entries (comments, lines without "=", lines before the first section)
// are kept as they are, so writing the text back loses nothing a person wrote into the file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TMemIni {
 public:
  struct Line {
    bool entry = false;     // false: kept verbatim in `raw`
    std::u16string name;    // entry name (trimmed)
    std::u16string value;   // entry value (trimmed)
    std::u16string raw;     // the line as read, for non-entries
  };
  struct Section {
    std::u16string name;
    std::vector<Line> lines;
  };

  void LoadFromText(std::u16string_view text);
  // Lines joined by CR LF, ending in CR LF; empty for an empty table.
  std::u16string ToText() const;
  void Clear();

  // Looks the entry up; leaves `value` alone and answers false when absent. An empty value is a hit.
  bool Find(std::u16string_view section, std::u16string_view name, std::u16string& value) const;
  std::u16string ReadString(std::u16string_view section, std::u16string_view name,
                            std::u16string_view fallback = {}) const;
  bool ValueExists(std::u16string_view section, std::u16string_view name) const;
  bool SectionExists(std::u16string_view section) const;
  // Replaces the first entry of that name or appends one (and the section when missing). Line breaks in
  // the name or value would split the entry, so they become spaces.
  void WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value);
  void DeleteKey(std::u16string_view section, std::u16string_view name);
  void EraseSection(std::u16string_view section);  // every section of that name

  // Section names in file order (repeats included).
  std::vector<std::u16string> SectionNames() const;
  // Entries of the first section of that name, in file order, repeats included.
  std::vector<std::pair<std::u16string, std::u16string>> Entries(std::u16string_view section) const;
  const std::vector<Section>& Sections() const { return sections_; }
  std::vector<Section>& MutableSections() { return sections_; }
  const std::vector<std::u16string>& Preamble() const { return preamble_; }

  // Splits text at CR LF, lone CR and lone LF.
  static std::vector<std::u16string> SplitLines(std::u16string_view text);

 private:
  const Section* FindSection(std::u16string_view name) const;
  Section* FindSection(std::u16string_view name);

  std::vector<std::u16string> preamble_;  // lines before the first section, verbatim
  std::vector<Section> sections_;
};
