// Language tables: any bytes load; lookups, sorting and writing back never crash, and a sorted table
// read again answers every lookup the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/TarnMultiLang.h"
#include "app/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text = DecodeTextBytes(bytes);
  TTarnMultiLangData lang;
  lang.SetDefaultData(u"[AppRes]\r\nAppName=Quellon\r\n");
  lang.SetCurrentData(text);
  TextList list;
  lang.GetSectionStrings(u"SkinRes", list);
  std::u16string value;
  lang.GetProp(u"AppRes", u"", u"AppName", value);
  lang.CurrentLanguage();

  TTarnMultiLangLan table;
  table.LoadFromString(text);
  table.SortData();
  std::u16string sorted = table.ToString();
  TTarnMultiLangLan again;
  again.LoadFromString(sorted);
  again.SortData();
  if (again.ToString() != sorted) std::abort();
  table.SetProp(u"TfrmMain", u"lbl", u"Caption", text.substr(0, 50));
  std::u16string back;
  if (!table.GetProp(u"TfrmMain", u"lbl", u"Caption", back)) std::abort();
  table.ClearAllForm();
  return 0;
}
