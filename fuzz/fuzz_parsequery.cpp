// Web-command addresses come from pages: parsing their parameters must never crash, and what it stores
// must be well-formed name=value lines.
#include <cstdint>
#include <cstdlib>

#include "sys/TextUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input as UTF-16 units, so that every unit (surrogates included) can appear.
  std::u16string address(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) address[i / 2] = char16_t(data[i] | (data[i + 1] << 8));

  TextList lines;
  ParseQuery(address, lines, true);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(u'=') == std::u16string::npos) abort();
    if (NameOfLine(lines[i]).empty() || ValueOfLine(lines[i]).empty()) abort();
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (NameOfLine(lines[i]) == NameOfLine(lines[j])) abort();  // set by name: one line per name
    }
  }

  // Without decoding the pieces are the parameter text split at "&", nothing lost.
  TextList raw;
  ParseQuery(address, raw, false);
  std::u16string joined;
  for (size_t i = 0; i < raw.size(); ++i) joined += (i ? u"&" : u"") + raw[i];
  std::u16string_view rest = address;
  if (size_t q = rest.find(u'?'); q != std::u16string_view::npos) rest.remove_prefix(q + 1);
  if (size_t c = rest.find(u':'); c != std::u16string_view::npos) rest.remove_prefix(c + 1);
  if (joined != rest) abort();

  // Decoding never grows the text.
  if (auto decoded = UrlDecode(address); decoded && decoded->size() > address.size()) abort();
  return 0;
}
