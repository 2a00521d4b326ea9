// The registry-export reader must never crash on any file, a file it accepts must apply to a registry, and
// every value it reads must come back unchanged when written in the backup form and read again.
#include <cstdint>
#include <cstdlib>

#include "cure/RegImport.h"
#include "cure/RegUtils.h"
#include "platform/MemoryRegistry.h"

namespace {
std::vector<uint8_t> Utf16File(const std::u16string& text) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  TRegParseResult parsed = ParseRegImage(image);
  MemoryRegistry reg;
  TRegImportReport report = ImportRegImage(image, reg);
  if (report.Ok && !parsed.ok) abort();
  if (!parsed.ok) {
    if (report.Ok || report.Applied != 0) abort();
    return 0;
  }
  if (report.Applied > parsed.operations.size()) abort();
  for (const TRegOperation& op : parsed.operations) {
    if (op.kind != TRegOperation::SetValue) continue;
    std::u16string file = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n" +
                          ExactValueLine(op.name, op.value) + u"\r\n";
    TRegParseResult again = ParseRegImage(Utf16File(file));
    if (!again.ok || again.operations.size() != 2) abort();
    const TRegOperation& back = again.operations[1];
    if (back.kind != TRegOperation::SetValue || back.name != op.name || back.value.type != op.value.type ||
        back.value.data != op.value.data)
      abort();
  }
  return 0;
}
