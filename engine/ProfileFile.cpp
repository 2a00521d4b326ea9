/*
 * Parses INI-style text into sections and entries, answers lookups the way the Windows profile
 * functions do, and builds such files for writing. Bytes are decoded by byte-order mark. FromText
 * then splits lines, trims blanks and records the first index of each section and key name in
 * case-insensitive maps, so later duplicates stay in order but never win a lookup. A read goes
 * through FindSection, then FindEntry, then CopyEntry, which applies the caller's buffer size.
 * ProfileWriter keeps its own ordered sections and renders CR LF lines as ANSI or UTF-16 LE bytes.
 */
#include "engine/ProfileFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The profile functions' idea of a blank: TAB, LF, VT, FF, CR, ^Z (DOS end of file) and space.
bool IsBlank(char16_t c) { return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == 0x20; }

// Returns a view into `s`, so it is valid only while that text lives; an all-blank line gives an
// empty view.
std::u16string_view TrimBlanks(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The functions work on NUL-terminated strings: anything after a NUL is out of sight.
std::u16string UpToNul(std::u16string_view s) {
  // Example: u"ab\0cd" gives u"ab".
  size_t nul = s.find(u'\0');
  return std::u16string(nul == std::u16string_view::npos ? s : s.substr(0, nul));
}

// Copies a value into a buffer of `buffer` characters the way the profile functions do: a matching outer
// quote pair is dropped only when the rest fits, and a cut value keeps its opening quote dropped.
std::u16string CopyEntry(std::u16string_view value, size_t buffer) {
  // A zero buffer returns nothing; without this check buffer - 1 would wrap to the largest size_t
  // and copy the whole value.
  if (buffer == 0) return {};
  bool quoted = false;
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    quoted = true;
    value.remove_prefix(1);
  }
  std::u16string out(value.substr(0, buffer - 1));
  // Example: for "abc" in quotes, the value is abc" after the prefix drop; buffer 10 copies abc"
  // and pops the quote to give abc, while buffer 3 copies ab and keeps it.
  if (quoted && buffer >= value.size() && !out.empty()) out.pop_back();
  return out;
}

}  // namespace

std::u16string DecodeProfileBytes(std::string_view bytes) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // UTF-8 byte-order mark; the rest is decoded as UTF-8.
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
    return Utf8ToUtf16(bytes.substr(3));
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    // FF FE marks little-endian and FE FF marks big-endian.
    bool little = byte(0) == 0xFF;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // An odd trailing byte is dropped, because each step needs both bytes of a unit.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      char16_t lo = little ? byte(i) : byte(i + 1);
      char16_t hi = little ? byte(i + 1) : byte(i);
      text.push_back(char16_t(lo | (hi << 8)));
    }
    return text;
  }
  // Without a byte-order mark the bytes are read in the ANSI code page.
  return AnsiToUtf16(bytes);
}

ProfileFile ProfileFile::FromBytes(std::string_view bytes) { return FromText(DecodeProfileBytes(bytes)); }

ProfileFile ProfileFile::FromText(std::u16string_view text) {
  ProfileFile file;
  file.sections_.emplace_back();  // lines before the first header
  Section* current = &file.sections_.back();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    while (pos < text.size() && text[pos] != u'\n' && text[pos] != u'\r') ++pos;
    std::u16string_view line = TrimBlanks(text.substr(start, pos - start));
    while (pos < text.size() && (text[pos] == u'\n' || text[pos] == u'\r')) ++pos;
    // A whole run of CR and LF is skipped at once, so only blank-only lines, trimmed to nothing,
    // arrive here empty.
    if (line.empty()) continue;

    if (line[0] == u'[') {
      // The last ']' closes the name: "[a]b]" names section "a]b", and "[ x ] y" names "x", with
      // the trailing text ignored.
      size_t close = line.rfind(u']');
      if (close != std::u16string_view::npos && close > 0) {
        file.sections_.emplace_back();
        // Re-pointed after each emplace_back, since growing sections_ can move earlier sections
        // and leave the old pointer dangling.
        current = &file.sections_.back();
        current->name = UpToNul(TrimBlanks(line.substr(1, close - 1)));
        // try_emplace keeps the first index, so a repeated section still holds its lines but is
        // never found.
        file.firstSection_.try_emplace(current->name, file.sections_.size() - 1);
        continue;
      }
      // No closing bracket: an ordinary line.
    }

    Entry entry;
    // The first '=' splits the line: "a=b=c" gives name a and value b=c.
    size_t eq = line.find(u'=');
    if (eq != std::u16string_view::npos) {
      entry.name = UpToNul(TrimBlanks(line.substr(0, eq)));
      entry.value = UpToNul(TrimBlanks(line.substr(eq + 1)));
      entry.hasValue = true;
    } else {
      entry.name = UpToNul(line);
    }
    // A nameless entry ("=x") can never be looked up; it is kept because a listing of the keys ends
    // there (it reads as the empty string that closes the list). Runs of them count once.
    if (entry.name.empty()) {
      if (!current->entries.empty() && current->entries.back().name.empty()) continue;
    } else {
      // A line without '=' is registered too, so it hides a later line of the same name that has a
      // value.
      current->firstEntry.try_emplace(entry.name, current->entries.size());
    }
    current->entries.push_back(std::move(entry));
  }
  return file;
}

const ProfileFile::Section* ProfileFile::FindSection(std::u16string_view name) const {
  // Lookups trim the name asked for; the nameless leading part is not a section.
  std::u16string wanted(TrimBlanks(name));
  if (wanted.empty()) return nullptr;
  auto it = firstSection_.find(wanted);
  // The index stays valid because sections_ is not changed after parsing.
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

const ProfileFile::Entry* ProfileFile::FindEntry(const Section& section, std::u16string_view key) const {
  std::u16string wanted(TrimBlanks(key));
  if (wanted.empty()) return nullptr;
  auto it = section.firstEntry.find(wanted);
  return it == section.firstEntry.end() ? nullptr : &section.entries[it->second];
}

std::vector<std::u16string> ProfileFile::SectionNames() const {
  std::vector<std::u16string> names;
  // Starts at 1 to skip the nameless leading part; a "[]" header also has an empty name and is
  // left out.
  for (size_t i = 1; i < sections_.size(); ++i)
    if (!sections_[i].name.empty()) names.push_back(sections_[i].name);
  return names;
}

std::vector<std::u16string> ProfileFile::KeyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  const Section* s = FindSection(section);
  if (!s) return names;
  for (const Entry& e : s->entries) {
    // The first nameless entry ends the listing, as an empty string ends the profile functions'
    // key list.
    if (e.name.empty()) break;
    // Comment lines and lines without '=' are passed over without ending the listing.
    if (e.name[0] == u';' || !e.hasValue) continue;
    names.push_back(e.name);
  }
  return names;
}

std::optional<std::u16string> ProfileFile::Read(std::u16string_view section, std::u16string_view key,
                                                size_t buffer) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const Entry* e = FindEntry(*s, key);
  if (!e || !e->hasValue) return std::nullopt;
  return CopyEntry(e->value, buffer);
}

std::u16string ProfileFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue) const {
  auto value = Read(section, key);
  // The default applies only when the key is missing; an empty value stays empty.
  return value ? std::move(*value) : std::u16string(defaultValue);
}

std::vector<std::pair<std::u16string, std::u16string>> ProfileFile::ReadSectionValues(
    std::u16string_view section) const {
  std::vector<std::pair<std::u16string, std::u16string>> lines;
  for (auto& key : KeyNames(section)) {
    std::u16string value = ReadString(section, key, u"");
    lines.emplace_back(std::move(key), std::move(value));
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------------

namespace {
// A line break inside a name or value would change the file's structure when read back.
std::u16string OneLine(std::u16string_view s) {
  // Example: u"a\r\nb" becomes u"a  b".
  std::u16string out(s);
  for (char16_t& c : out)
    if (c == u'\r' || c == u'\n') c = u' ';
  return out;
}
}  // namespace

void ProfileWriter::WriteString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view value) {
  std::u16string sectionName = OneLine(TrimBlanks(section));
  std::u16string keyName = OneLine(TrimBlanks(key));
  // The value loses only leading blanks; trailing ones are kept, unlike section and key names.
  size_t skip = 0;
  while (skip < value.size() && IsBlank(value[skip])) ++skip;
  std::u16string text = OneLine(value.substr(skip));

  Section* target = nullptr;
  for (auto& s : sections_)
    if (SameText(s.name, sectionName)) {
      target = &s;
      break;
    }
  if (!target) {
    // An unknown section is appended after all others.
    sections_.push_back({sectionName, {}});
    target = &sections_.back();
  }
  for (auto& entry : target->entries)
    if (SameText(entry.first, keyName)) {
      entry.second = std::move(text);
      return;
    }
  target->entries.emplace_back(std::move(keyName), std::move(text));
}

std::u16string ProfileWriter::Text() const {
  std::u16string out;
  for (const auto& s : sections_) {
    // Each section is written with a header, including one with an empty name as "[]".
    out += u"[" + s.name + u"]\r\n";
    for (const auto& [key, value] : s.entries) out += key + u"=" + value + u"\r\n";
  }
  return out;
}

std::string ProfileWriter::Bytes() const {
  std::u16string text = Text();
  std::string ansi = Utf16ToAnsi(text);
  // ANSI is used only when converting back gives exactly the same text, so no character is lost.
  if (AnsiToUtf16(ansi) == text) return ansi;
  // The byte-order mark, then each unit with its low byte first.
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

// ---------------------------------------------------------------------------------------------------

std::optional<std::string> ReadWholeFile(const std::u16string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  // A missing path, a directory or a failed check all give nullopt; the error code keeps this from
  // throwing.
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteWholeFile(const std::u16string& path, std::string_view bytes) {
  // trunc empties an existing file before the write.
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing first makes a failed flush show up in fail().
  out.close();
  return !out.fail();
}

bool FileExistsAt(const std::u16string& path) {
  std::error_code ec;
  // The error-code overload returns false on error instead of throwing.
  return std::filesystem::exists(std::filesystem::path(path), ec);
}
