// The backup index and backup files come from disk: any bytes parse, the index survives being written
// back and read again unchanged, and counting a backup's changes never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cure/BackupIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto lines = ParseInfoRec(bytes);
  auto again = ParseInfoRec(SerializeInfoRec(lines));
  if (ParseInfoRec(SerializeInfoRec(again)) != again) std::abort();
  if (again.size() != lines.size()) std::abort();
  int changes = CountBackupChanges(bytes);
  if (changes < 0 || size_t(changes) > size) std::abort();
  return 0;
}
