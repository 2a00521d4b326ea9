#include "app/DebugLogFile.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "sys/Text.h"

TarnDebugSink DebugLogFileSink(std::u16string path) {
  auto lock = std::make_shared<std::mutex>();
  return [path = std::filesystem::path(path), lock](std::u16string_view tag, std::u16string_view message) {
    std::u16string line;
    if (!tag.empty()) {
      line.push_back(u'[');
      line.append(tag);
      line.append(u"] ");
    }
    line.append(message);
    std::lock_guard<std::mutex> guard(*lock);
    // Opened per line so that other instances' lines land between ours, not over them.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << Utf16ToWtf8(line) << "\r\n";
  };
}
