/*
 * Keeps one language table both as text lines and as a parsed ini, with two flags marking which
 * side is stale. A change to the text sets FbToApply, and the next read reparses it. An edit to
 * the parsed form sets FbModified, and WriteBack then regenerates the lines. SortData puts the
 * shared sections first before saving.
 */
#include "app/TarnMultiLangLan.h"

#include <algorithm>
#include <system_error>

#include "app/TarnFiles.h"
#include "app/TextFile.h"
#include "sys/Text.h"

namespace {
// Sections shared by all windows, in the order SortData puts them first; ClearAllForm keeps them.
constexpr std::u16string_view kSharedSections[] = {u"Info", u"BasicRes", u"SkinRes", u"LibRes", u"AppRes"};

bool IsSharedSection(std::u16string_view name) {
  return std::any_of(std::begin(kSharedSections), std::end(kSharedSections),
                     [&](std::u16string_view shared) { return SameText(shared, name); });
}

std::u16string JoinLines(const TextList& lines) {
  std::u16string text;
  for (auto& line : lines) text += line + u"\r\n";
  return text;
}
}  // namespace

std::u16string TTarnMultiLangLan::DecodeValue(std::u16string_view value) {
  // "<BR>" becomes CR LF and "<SP>" becomes a space, so "Line1<BR>Line2" decodes to two lines.
  return ReplaceAllText(ReplaceAllText(value, u"<BR>", u"\r\n"), u"<SP>", u" ");
}

std::u16string TTarnMultiLangLan::EncodeValue(std::u16string_view value) {
  std::u16string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A CR LF pair, a lone CR and a lone LF each become one "<BR>", so "a\r\nb\nc" encodes as
    // "a<BR>b<BR>c". Spaces are kept as they are.
    if (value[i] == u'\r') {
      if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
      out += u"<BR>";
    } else if (value[i] == u'\n') {
      out += u"<BR>";
    } else {
      out += value[i];
    }
  }
  return out;
}

std::u16string TTarnMultiLangLan::EntryName(std::u16string_view comp, std::u16string_view prop) {
  return comp.empty() ? std::u16string(prop) : std::u16string(comp) + u"." + std::u16string(prop);
}

void TTarnMultiLangLan::LoadFromFile(std::u16string_view fileName) {
  std::string bytes;
  if (!tarnio::ReadFileBytes(fileName, bytes))
    throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                            "read " + Utf16ToUtf8(fileName));
  LoadFromString(DecodeTextBytes(bytes));
}

void TTarnMultiLangLan::LoadFromString(std::u16string_view text) {
  FData = TMemIni::SplitLines(text);
  // The text is parsed at once, so lookups see it and any edits to the old parse that were not
  // written back are dropped.
  FbToApply = true;
  ApplyData();
}

void TTarnMultiLangLan::SaveToFile(std::u16string_view fileName) {
  SortData();
  std::u16string text = JoinLines(FData);
  tarnio::WriteFileBytes(fileName, EncodeTextBytes(text, FitsAnsi(text) ? TextEncoding::Ansi : TextEncoding::Utf8));
}

std::u16string TTarnMultiLangLan::ToString() {
  UpdateData();
  return JoinLines(FData);
}

void TTarnMultiLangLan::SetData(const TextList& lines) {
  FData = lines;
  // Parsing waits for the next ApplyData, and edits that were not written back are lost then.
  FbToApply = true;
}

void TTarnMultiLangLan::AssignTo(TTarnMultiLangLan& dest) {
  if (&dest == this) return;
  // The source's pending edits are written to its lines first, so the destination receives them.
  UpdateData();
  dest.FData = FData;
  dest.FbToApply = true;
  dest.ApplyData();
}

void TTarnMultiLangLan::ApplyData() {
  if (!FbToApply) return;
  std::u16string text = JoinLines(FData);
  FIniData.LoadFromText(text);
  FbToApply = false;
  // A fresh parse matches the text, so no edit is pending.
  FbModified = false;
}

void TTarnMultiLangLan::UpdateData() {
  ApplyData();
  if (FbModified) WriteBack();
}

void TTarnMultiLangLan::WriteBack() {
  // The text is regenerated from the parsed form: comments and blank lines do not survive an edit.
  FData.clear();
  for (auto& section : FIniData.Sections()) {
    FData.push_back(u"[" + section.name + u"]");
    for (auto& line : section.lines)
      if (line.entry) FData.push_back(line.name + u"=" + line.value);
  }
  // The parse is rebuilt from the regenerated lines so that both forms hold the same content.
  FIniData.LoadFromText(JoinLines(FData));
  FbModified = false;
  FbToApply = false;
}

void TTarnMultiLangLan::ClearAll() {
  FData.clear();
  FIniData.Clear();
  FbModified = false;
  FbToApply = false;
}

void TTarnMultiLangLan::ClearAllForm() {
  ApplyData();
  for (auto& name : FIniData.SectionNames())
    if (!IsSharedSection(name)) FIniData.EraseSection(name);
  WriteBack();
}

void TTarnMultiLangLan::ClearForm(std::u16string_view form) {
  ApplyData();
  FIniData.EraseSection(form);
  // Unlike SetProp, this does not rewrite the lines; they catch up at the next UpdateData or
  // WriteBack.
  FbModified = true;
}

bool TTarnMultiLangLan::GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
                                std::u16string& value) {
  ApplyData();
  std::u16string raw;
  if (!FIniData.Find(form, EntryName(comp, prop), raw)) return false;
  value = DecodeValue(raw);
  return true;
}

void TTarnMultiLangLan::SetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
                                std::u16string_view value) {
  ApplyData();
  FIniData.WriteString(form, EntryName(comp, prop), EncodeValue(value));
  FbModified = true;
  // Each write regenerates the lines at once, so a loop of SetProp calls rebuilds the text every
  // time.
  WriteBack();
}

void TTarnMultiLangLan::GetSectionStrings(std::u16string_view section, TextList& list) {
  ApplyData();
  for (auto& [name, value] : FIniData.Entries(section)) SetNameValue(list, name, DecodeValue(value));
}

void TTarnMultiLangLan::SortData() {
  ApplyData();
  TextList names = FIniData.SectionNames();
  std::stable_sort(names.begin(), names.end(),
                   [](const std::u16string& a, const std::u16string& b) { return CompareText(a, b) < 0; });
  // Shared sections are taken out of the sorted names and put first in a fixed order: Info,
  // BasicRes, SkinRes, LibRes, AppRes.
  std::erase_if(names, [](const std::u16string& n) { return IsSharedSection(n); });
  names.insert(names.begin(), std::begin(kSharedSections), std::end(kSharedSections));

  TMemIni sorted;
  TextList seen;
  for (auto& name : names) {
    // Names are compared ignoring case, so a section listed twice is copied once. Sections without
    // entries are dropped, shared ones included.
    if (std::any_of(seen.begin(), seen.end(), [&](const std::u16string& s) { return SameText(s, name); })) continue;
    seen.push_back(name);
    auto entries = FIniData.Entries(name);
    if (entries.empty()) continue;
    // Entries are sorted by their whole "name=value" text, ignoring case; Info keeps its original
    // order.
    if (!SameText(name, u"Info"))
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return CompareText(a.first + u"=" + a.second, b.first + u"=" + b.second) < 0;
      });
    TMemIni::Section section{name, {}};
    for (auto& [key, value] : entries) {
      TMemIni::Line entry;
      entry.entry = true;
      entry.name = key;
      entry.value = value;
      section.lines.push_back(std::move(entry));
    }
    sorted.MutableSections().push_back(std::move(section));
  }
  FIniData = std::move(sorted);
  WriteBack();
}
