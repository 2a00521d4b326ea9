// The topic database reader must take any bytes without crashing, never return a value longer than the
// read buffer, and give the same answers for a file and its UTF-16 re-encoding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ProfileFile.h"
#include "engine/ZovTopic.h"
#include "sys/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ProfileFile ini = ProfileFile::FromBytes(bytes);
  for (const auto& section : ini.SectionNames()) {
    for (const auto& [key, value] : ini.ReadSectionValues(section)) {
      if (value.size() > ProfileFile::kDefaultBuffer - 1) abort();
      if (ini.Read(section, key).value_or(u"") != value) abort();
    }
  }
  // Topics as the engine loads them, with every typed read.
  for (int n = 0; n < 64; ++n) {
    auto name = ini.Read(TopicSectionName(n), u"NAME");
    if (!name || name->empty()) break;
    TZovTopic topic;
    topic.Load(ini, n);
    (void)topic.Category();
    (void)topic.Enabled();
    (void)topic.Level();
    (void)topic.FolderDepth();
    (void)topic.WorkingPercent(10);
    for (int i = 0; i < topic.LocationsCount(); ++i) (void)topic.Location(i);
    (void)topic.RegItem();
  }
  // The same text stored as UTF-16 must read the same.
  std::u16string text = DecodeProfileBytes(bytes);
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text) {
    utf16.push_back(char(c & 0xFF));
    utf16.push_back(char(c >> 8));
  }
  ProfileFile again = ProfileFile::FromBytes(utf16);
  if (again.SectionNames() != ini.SectionNames()) abort();
  for (const auto& section : ini.SectionNames())
    if (again.ReadSectionValues(section) != ini.ReadSectionValues(section)) abort();
  return 0;
}
