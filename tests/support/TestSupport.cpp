#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <random>

#ifdef _WIN32
#include "platform/Win32.h"
#else
#include <unistd.h>
#endif

std::u16string UniqueToken() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return HexText(uint64_t(now) ^ seed, 8) + u"_" + IntToText(counter++);
}

ScratchKey::ScratchKey(Registry& reg) : reg_(reg), path_(u"Software\\QuellonTest\\" + UniqueToken()) {
  reg_.OpenOrCreate(RegRoot::CurrentUser, path_);
}

ScratchKey::~ScratchKey() {
  reg_.DeleteKey(RegRoot::CurrentUser, path_);
}

ScratchDir::ScratchDir() {
  path_ = std::filesystem::temp_directory_path() / ("quellon-test-" + Utf16ToUtf8(UniqueToken()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::u16string ScratchDir::Text() const {
#ifdef _WIN32
  std::u16string text = U16(path_.wstring());
  if (!text.empty() && text.back() != u'\\') text += u'\\';
  return text;
#else
  return Utf8ToUtf16(path_.string()) + u"/";
#endif
}

std::filesystem::path SourceDir() {
#ifdef _WIN32
  // Wine maps the Linux root to drive Z:.
  return std::filesystem::path(std::string("Z:") + QUELLON_SOURCE_DIR_FOR_SUPPORT).make_preferred();
#else
  return std::filesystem::path(QUELLON_SOURCE_DIR_FOR_SUPPORT);
#endif
}

std::filesystem::path TestProgramDir() {
#ifdef _WIN32
  wchar_t buf[MAX_PATH];
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(buf).parent_path();
#else
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  buf[n > 0 ? n : 0] = 0;
  return std::filesystem::path(buf).parent_path();
#endif
}
