// Settings files: any bytes decode and parse; writing the parsed form back and reading it again gives
// the same text and the same lookups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/MemIni.h"
#include "app/TarnSettings.h"
#include "app/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TextEncoding encoding{};
  std::u16string text = DecodeTextBytes(bytes, &encoding);
  TMemIni ini;
  ini.LoadFromText(text);
  std::u16string written = ini.ToText();
  TMemIni again;
  again.LoadFromText(written);
  if (again.ToText() != written) std::abort();
  for (const auto& section : ini.SectionNames()) {
    for (const auto& [name, value] : ini.Entries(section)) {
      std::u16string first, second;
      bool a = ini.Find(section, name, first);
      bool b = again.Find(section, name, second);
      if (!a || !b || first != second) std::abort();
    }
  }
  // Encoding round trip of what a save would write.
  std::u16string back = DecodeTextBytes(EncodeTextBytes(written, encoding == TextEncoding::Ansi ? TextEncoding::Utf16LE : encoding));
  if (back != written) std::abort();
  ini.WriteString(u"setting", u"RunTimes", text.substr(0, 40));
  TRect rect{1, 2, 3, 4};
  TextToRect(text.substr(0, 64), rect);
  TTarnSettings::TextToFloat(text.substr(0, 64), u',');
  return 0;
}
