/*
 * Holds the skin's colours, font and glow switches: a built-in set from the table below,
 * optionally overlaid by an INI skin file. Loading resets to built-in values first, so keys
 * missing from a file fall back to built-ins, not to an earlier skin.
 */
#include "app/TarnSkin.h"

#include "app/TarnFiles.h"
#include "app/TarnSettings.h"
#include "sys/Text.h"

namespace {
// Keys are upper case because every lookup upper-cases the name.
const std::pair<const char16_t*, uint32_t> kBuiltInColors[] = {
    {u"WINDOW", 0xF0F0F0},   {u"TEXT", 0x000000},          {u"PANEL", 0xE6EBF5}, {u"BUTTON", 0xDDE4F0},
    {u"BUTTONTEXT", 0x000000}, {u"HIGHLIGHT", 0x3366CC}, {u"HIGHLIGHTTEXT", 0xFFFFFF}, {u"LINK", 0x0645AD},
    {u"BORDER", 0xA0A8B8},
};
}  // namespace

TTarnSkinData::TTarnSkinData() { LoadBuiltIn(); }

void TTarnSkinData::LoadBuiltIn() {
  // SkinnableForm and ResourceStrings are not reset here.
  FColors.clear();
  for (auto [name, color] : kBuiltInColors) FColors[name] = color;
  FFontFace = u"Tahoma";
  FFontSize = 8;
  ButtonGlow = CaptionButtonGlow = true;
  FBuiltIn = true;
}

bool TTarnSkinData::ParseColor(std::u16string_view text, uint32_t& color) {
  std::u16string digits = Trim(text);
  // One optional '#' then exactly six hex digits of either case, e.g. "#3366cc" gives 0x3366CC;
  // anything else fails and leaves `color` as it was.
  if (!digits.empty() && digits[0] == u'#') digits.erase(0, 1);
  if (digits.size() != 6) return false;
  uint32_t value = 0;
  for (char16_t c : digits) {
    int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (d < 0) return false;
    value = value * 16 + uint32_t(d);
  }
  color = value;
  return true;
}

bool TTarnSkinData::LoadFromFile(std::u16string_view fileName) {
  TTarnIniFile file;
  // Checked before any change, so a missing file keeps the current skin intact.
  if (!tarnio::FileExists(fileName)) return false;
  file.Load(std::u16string(fileName));
  LoadBuiltIn();
  for (auto& [name, value] : file.ini.Entries(u"Colors")) {
    uint32_t color = 0;
    // Names outside the built-in set are stored as well.
    if (ParseColor(value, color)) FColors[UpperText(name)] = color;
  }
  std::u16string face = file.ini.ReadString(u"Fonts", u"Face");
  if (!face.empty()) FFontFace = face;
  int size = SafeStrToInt(file.ini.ReadString(u"Fonts", u"Size"), 0);
  if (size >= 6 && size <= 36) FFontSize = size;
  ButtonGlow = SafeStrToInt(file.ini.ReadString(u"Effects", u"ButtonGlow", u"1"), 1) != 0;
  CaptionButtonGlow = SafeStrToInt(file.ini.ReadString(u"Effects", u"CaptionButtonGlow", u"1"), 1) != 0;
  FBuiltIn = false;
  return true;
}

uint32_t TTarnSkinData::Color(std::u16string_view name) const {
  auto it = FColors.find(UpperText(name));
  // The 0 for an unknown name is the same value as black.
  return it == FColors.end() ? 0 : it->second;
}
