#pragma once
// The disk and environment the rule and scan tests share: a real disk below a Windows-style base folder
// (natively a scratch folder stands in for drive C: and the base is "C:\Base\"; under Wine the scratch
// folder itself is the base) and environment variables with SystemRoot below the base.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

class DiskWorld {
 public:
  // `currentFolder`: the folder (below the base) relative paths are taken against; it is created.
  explicit DiskWorld(std::u16string_view currentFolder) {
#ifdef _WIN32
    base_ = scratch_.Text();
#else
    ownFs_ = CreatePosixFileSystem(scratch_.Path().string(), Real(currentFolder).string());
    base_ = u"C:\\Base\\";
#endif
    Folder(currentFolder);
    env_.Set(u"SystemRoot", base_ + u"Windows");
  }

  FileSystem& Files() {
#ifdef _WIN32
    return SystemFileSystem();
#else
    return *ownFs_;
#endif
  }
  const std::u16string& Base() const { return base_; }
  std::u16string At(std::u16string_view rel) const { return base_ + std::u16string(rel); }
  MapEnvironment& Env() { return env_; }

  // The real path of a path below the base ("Temp\a.tmp").
  std::filesystem::path Real(std::u16string_view rel) const {
    std::u16string r(rel);
#ifdef _WIN32
    return std::filesystem::path(scratch_.Text() + r);
#else
    for (auto& c : r)
      if (c == u'\\') c = u'/';
    return scratch_.Path() / "C" / "Base" / std::filesystem::path(r);
#endif
  }
  void File(std::u16string_view rel, std::string_view content = "x") {
    auto p = Real(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  void Folder(std::u16string_view rel) { std::filesystem::create_directories(Real(rel)); }

 private:
  ScratchDir scratch_;
  std::unique_ptr<FileSystem> ownFs_;
  std::u16string base_;
  MapEnvironment env_;
};
