/*
 * Parses INI text into two parts: a preamble of verbatim lines and a list of sections whose lines
 * are either parsed entries or verbatim text. It writes everything back in the same order. Lookups
 * go through FindSection and take the first matching entry. WriteString edits or inserts entries
 * in place, so comments and blank lines keep their positions. ToText rebuilds each entry as
 * "name=value", so spacing around "=" is not kept.
 */
#include "app/MemIni.h"

#include "sys/Text.h"

// "a\r\nb\n" gives "a" and "b": the CR ends "a" and skips its LF, the last LF ends "b", and no
// empty line follows the final break. "a\n\nb" gives "a", "", "b".
std::vector<std::u16string> TMemIni::SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void TMemIni::LoadFromText(std::u16string_view text) {
  // Cleared first, so loading replaces the earlier contents instead of adding to them.
  Clear();
  for (auto& raw : SplitLines(text)) {
    std::u16string line = Trim(raw);
    // The test runs on the trimmed line, so "  [Main]  " is a section header. "[]" makes a section
    // with an empty name.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      sections_.push_back(Section{Trim(std::u16string_view(line).substr(1, line.size() - 2)), {}});
      continue;
    }
    Line entry;
    size_t eq = line.find(u'=');
    // A line that starts with ";" stays a comment even when it holds "=". The split is at the
    // first "=": "a = b = c" gives name "a" and value "b = c".
    if (!line.empty() && line[0] != u';' && eq != std::u16string::npos) {
      entry.entry = true;
      entry.name = Trim(std::u16string_view(line).substr(0, eq));
      entry.value = Trim(std::u16string_view(line).substr(eq + 1));
    } else {
      entry.raw = raw;
    }
    // Before any section the raw text goes to the preamble and the parsed entry is dropped, so
    // "name=value" lines there cannot be looked up.
    if (sections_.empty())
      preamble_.push_back(raw);
    else
      sections_.back().lines.push_back(std::move(entry));
  }
}

std::u16string TMemIni::ToText() const {
  std::u16string out;
  for (auto& line : preamble_) out += line + u"\r\n";
  for (auto& section : sections_) {
    out += u"[" + section.name + u"]\r\n";
    for (auto& line : section.lines) {
      if (line.entry)
        out += line.name + u"=" + line.value + u"\r\n";
      else
        out += line.raw + u"\r\n";
    }
  }
  return out;
}

void TMemIni::Clear() {
  preamble_.clear();
  sections_.clear();
}

const TMemIni::Section* TMemIni::FindSection(std::u16string_view name) const {
  for (auto& section : sections_)
    if (SameText(section.name, name)) return &section;
  return nullptr;
}

TMemIni::Section* TMemIni::FindSection(std::u16string_view name) {
  // Reuses the const lookup. The returned pointer points into sections_ and is invalidated by any
  // push_back on sections_.
  return const_cast<Section*>(static_cast<const TMemIni*>(this)->FindSection(name));
}

bool TMemIni::Find(std::u16string_view section, std::u16string_view name, std::u16string& value) const {
  const Section* found = FindSection(section);
  if (!found) return false;
  for (auto& line : found->lines) {
    if (line.entry && SameText(line.name, name)) {
      value = line.value;
      return true;
    }
  }
  return false;
}

std::u16string TMemIni::ReadString(std::u16string_view section, std::u16string_view name,
                                   std::u16string_view fallback) const {
  // Find leaves value alone on a miss, so the fallback survives.
  std::u16string value(fallback);
  Find(section, name, value);
  return value;
}

bool TMemIni::ValueExists(std::u16string_view section, std::u16string_view name) const {
  std::u16string ignored;
  return Find(section, name, ignored);
}

bool TMemIni::SectionExists(std::u16string_view section) const { return FindSection(section) != nullptr; }

// Line breaks become spaces before trimming, one space per break character: "a\r\nb" becomes "a
// b".
static std::u16string OneLine(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c == u'\r' || c == u'\n') c = u' ';
  return Trim(out);
}

void TMemIni::WriteString(std::u16string_view section, std::u16string_view name, std::u16string_view value) {
  std::u16string key = OneLine(name);
  Section* target = FindSection(section);
  // A missing section is appended at the end of the text.
  if (!target) {
    sections_.push_back(Section{OneLine(section), {}});
    target = &sections_.back();
  }
  // Only the first entry of that name is replaced; later duplicates keep their old values.
  for (auto& line : target->lines) {
    if (line.entry && SameText(line.name, key)) {
      line.value = OneLine(value);
      return;
    }
  }
  // Keep trailing blank lines of the section after the new entry.
  auto pos = target->lines.end();
  while (pos != target->lines.begin() && !std::prev(pos)->entry && Trim(std::prev(pos)->raw).empty()) --pos;
  // The walk back passes only blank raw lines; a trailing comment line stops it. For lines a=1,
  // "", "" the new entry goes in at index 1, ahead of the two blanks.
  Line line;
  line.entry = true;
  line.name = key;
  line.value = OneLine(value);
  target->lines.insert(pos, std::move(line));
}

void TMemIni::DeleteKey(std::u16string_view section, std::u16string_view name) {
  Section* target = FindSection(section);
  if (!target) return;
  // Removes only the first matching entry. The name is compared as given, not passed through
  // OneLine as WriteString does.
  for (auto it = target->lines.begin(); it != target->lines.end(); ++it) {
    if (it->entry && SameText(it->name, name)) {
      target->lines.erase(it);
      return;
    }
  }
}

void TMemIni::EraseSection(std::u16string_view section) {
  // Removes every section of that name, together with all its lines.
  std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
}

std::vector<std::u16string> TMemIni::SectionNames() const {
  std::vector<std::u16string> names;
  for (auto& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::pair<std::u16string, std::u16string>> TMemIni::Entries(std::u16string_view section) const {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (const Section* found = FindSection(section))
    for (auto& line : found->lines)
      if (line.entry) out.emplace_back(line.name, line.value);
  return out;
}
