// The sweep helper run as the cure runs it: a separate process with one argument, judged by its exit code and
// by what it left on disk and in the shell.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
// After windows.h:
#include <shlobj.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDone = 0, kUsage = 1, kPartly = 3;

// Runs sweephelper.exe with the given argument text (may be empty) and returns its exit code.
int RunHelper(const std::wstring& arguments) {
  fs::path exe = TestProgramDir() / L"sweephelper.exe";
  EXPECT_TRUE(fs::exists(exe)) << "build sweephelper.exe beside the test program";
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start sweephelper.exe, error " << GetLastError();
    return -1;
  }
  UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return int(code);
}

fs::path ExplorerCacheFolder() {
  PWSTR local = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
  fs::path folder = fs::path(local) / L"Microsoft" / L"Windows" / L"Explorer";
  CoTaskMemFree(local);
  fs::create_directories(folder);
  return folder;
}

void WriteFile(const fs::path& path, const char* content = "cache") {
  std::ofstream(path, std::ios::binary) << content;
  ASSERT_TRUE(fs::exists(path)) << path;
}

// Cache files planted for a test, removed again whatever the helper did.
class PlantedFiles {
 public:
  explicit PlantedFiles(fs::path folder) : folder_(std::move(folder)) {}
  ~PlantedFiles() {
    for (const fs::path& p : planted_) RemoveTree(p);
  }
  fs::path File(const std::wstring& name) {
    fs::path p = folder_ / name;
    WriteFile(p);
    planted_.push_back(p);
    return p;
  }
  fs::path Folder(const std::wstring& name) {
    fs::path p = folder_ / name;
    fs::create_directories(p);
    WriteFile(p / L"inside.db");
    planted_.push_back(p);
    return p;
  }

 private:
  fs::path folder_;
  std::vector<fs::path> planted_;
};

}  // namespace

// The Recycle Bin side of the sweep helper is checked by tests/e2e/sweephelper.sh, which can give Wine a trash.
TEST(SweepHelper, BadArgumentsChangeNothing) {
  PlantedFiles planted(ExplorerCacheFolder());
  fs::path cache = planted.File(L"thumbcache_" + WStr(UniqueToken()) + L".db");

  const std::wstring cases[] = {L"", L"ClearThumbnailCacheX", L"\"\"", L"Thumbnail", L"ClearThumbnailCache ClearRecentDocs",
                                L"/ClearThumbnailCache", L"ClearThumbnailCache extra"};
  for (const std::wstring& arguments : cases) {
    SCOPED_TRACE(Utf16ToUtf8(U16(arguments)));
    EXPECT_EQ(RunHelper(arguments), kUsage);
    EXPECT_TRUE(fs::exists(cache));
  }
}

TEST(SweepHelper, ClearThumbnailCacheRemovesOnlyCacheFiles) {
  PlantedFiles planted(ExplorerCacheFolder());
  const std::wstring token = WStr(UniqueToken());
  std::vector<fs::path> cacheFiles = {planted.File(L"thumbcache_" + token + L".db"),
                                      planted.File(L"thumbcache_idx" + token + L".db"),
                                      planted.File(L"ICONCACHE_" + token + L".DB")};
  std::vector<fs::path> keep = {planted.File(L"other" + token + L".db"),
                                planted.File(L"thumbcache_" + token + L".db.bak"),
                                planted.File(L"thumbcache" + token + L".txt"),
                                planted.File(L"x_thumbcache_" + token + L".db"),
                                planted.Folder(L"thumbcache_dir" + token + L".db")};
  // A read-only cache file is removed as well.
  ASSERT_TRUE(SetFileAttributesW(cacheFiles[1].c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(RunHelper(L"ClearThumbnailCache"), kDone);
  for (const fs::path& p : cacheFiles) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : keep) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(keep.back() / L"inside.db"));

  // Names are compared without regard to case, and nothing left is still a success.
  EXPECT_EQ(RunHelper(L"clearthumbnailcache"), kDone);
}

TEST(SweepHelper, ClearThumbnailCacheReportsFilesInUse) {
  PlantedFiles planted(ExplorerCacheFolder());
  const std::wstring token = WStr(UniqueToken());
  fs::path busy = planted.File(L"thumbcache_busy" + token + L".db");
  fs::path free = planted.File(L"thumbcache_free" + token + L".db");
  // Explorer keeps its cache open without sharing deletion.
  UniqueFileHandle open(CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(bool(open));

  EXPECT_EQ(RunHelper(L"ClearThumbnailCache"), kPartly);
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_FALSE(fs::exists(free));

  open.reset();
  EXPECT_EQ(RunHelper(L"ClearThumbnailCache"), kDone);
  EXPECT_FALSE(fs::exists(busy));
}

TEST(SweepHelper, ClearRecentDocsEmptiesTheRecentList) {
  ScratchDir dir;
  fs::path doc = fs::path(dir.Path()) / (L"recent" + WStr(UniqueToken()) + L".txt");
  WriteFile(doc);
  SHAddToRecentDocs(SHARD_PATHW, doc.c_str());

  PWSTR recentText = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Recent, 0, nullptr, &recentText)));
  fs::path recent(recentText);
  CoTaskMemFree(recentText);
  auto linksTo = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(recent, ec)) {
      if (e.path().filename().wstring().find(doc.stem().wstring()) != std::wstring::npos) ++n;
    }
    return n;
  };
  ASSERT_EQ(linksTo(), 1) << "the shell records the document in " << recent;

  EXPECT_EQ(RunHelper(L"ClearRecentDocs"), kDone);
  EXPECT_EQ(linksTo(), 0);
}
