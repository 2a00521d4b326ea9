#pragma once
// One language table: its text lines and the parsed form, kept in step lazily. Lookups decode "<BR>"
// (line break) and "<SP>" (space); writes encode line breaks as "<BR>".
#include <string>
#include <string_view>

#include "app/MemIni.h"
#include "sys/TextUtils.h"

class TTarnMultiLangLan {
 public:
  // Reads the file (ANSI unless it begins with a byte-order mark). Throws std::system_error when the
  // file cannot be read.
  void LoadFromFile(std::u16string_view fileName);
  void LoadFromString(std::u16string_view text);
  // Sorts, then writes the text in the ANSI code page (UTF-8 with a byte-order mark when the text holds
  // characters ANSI cannot). Throws std::system_error when the file cannot be written.
  void SaveToFile(std::u16string_view fileName);
  std::u16string ToString();
  const TextList& Data() { return FData; }
  void SetData(const TextList& lines);
  void AssignTo(TTarnMultiLangLan& dest);

  void ClearAll();
  // Erases every section except "Info", "AppRes", "SkinRes", "LibRes" and "BasicRes".
  void ClearAllForm();
  void ClearForm(std::u16string_view form);

  // Entry name = comp + "." + prop, or prop alone when comp is empty. A present empty value is a hit;
  // without a hit `value` is left alone.
  bool GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop, std::u16string& value);
  void SetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
               std::u16string_view value);
  // Sets each of the section's names in `list` to its decoded value; an empty value removes the name.
  void GetSectionStrings(std::u16string_view section, TextList& list);

  void ApplyData();   // rebuild the parsed form when the text changed
  void UpdateData();  // write the parsed form back to the text when edited
  void SortData();

  static std::u16string DecodeValue(std::u16string_view value);
  static std::u16string EncodeValue(std::u16string_view value);
  static std::u16string EntryName(std::u16string_view comp, std::u16string_view prop);

 private:
  void WriteBack();

  TextList FData;
  TMemIni FIniData;
  bool FbModified = false;
  bool FbToApply = true;
};
