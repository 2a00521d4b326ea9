// UTF-8/WTF-8 decoding must never crash and WTF-8 must give any UTF-16 text back unchanged.
#include <cstdint>
#include <cstdlib>

#include "sys/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text = Utf8ToUtf16(bytes);
  (void)Utf16ToUtf8(text);
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = char16_t(data[i] | (data[i + 1] << 8));
  if (Wtf8ToUtf16(Utf16ToWtf8(units)) != units) abort();
  if (UpperText(units).size() != units.size()) abort();
  return 0;
}
