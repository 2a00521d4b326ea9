#pragma once
// A small world for rule tests: a registry, a disk below a Windows-style base folder, environment variables
// and shortcut targets. The disk is real: natively a scratch folder stands in for drive C: (base "C:\Base\"),
// under Wine the scratch folder itself is the base.
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/ZovRule.h"
#include "platform/MemoryRegistry.h"
#include "support/TestSupport.h"

class RuleWorld {
 public:
  explicit RuleWorld(Registry& reg) : reg_(reg) {
#ifdef _WIN32
    base_ = scratch_.Text();
#else
    ownFs_ = CreatePosixFileSystem(scratch_.Path().string(), (scratch_.Path() / "C" / "Base" / "cwd").string());
    base_ = u"C:\\Base\\";
#endif
    Folder(u"cwd");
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
  std::map<std::u16string, std::optional<std::u16string>>& Links() { return links_; }

  TRuleContext Context() {
    return TRuleContext{reg_, Files(), env_, [this](std::u16string_view file) -> std::optional<std::u16string> {
                          for (auto& [name, target] : links_)
                            if (SameText(name, file)) return target;
                          return std::u16string();
                        }};
  }

  // The real path of a path below the base ("Temp\a.tmp").
  std::filesystem::path Real(std::u16string_view rel) const {
    std::u16string r(rel);
#ifdef _WIN32
    return std::filesystem::path(base_ + r);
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
  Registry& reg_;
  ScratchDir scratch_;
  std::unique_ptr<FileSystem> ownFs_;
  std::u16string base_;
  MapEnvironment env_;
  std::map<std::u16string, std::optional<std::u16string>> links_;
};

struct RuleEval {
  bool match = false;
  TZovResultItem result;
};

inline RuleEval Evaluate(const TRuleContext& ctx, std::u16string_view rule, TLocationStyle loc, std::u16string_view root,
                         std::u16string_view path, std::u16string_view section, std::u16string_view name,
                         const TextList& items = {}, std::u16string_view except = {},
                         TTopicStatus status = tsUncured) {
  TZovRuleProcessor p(rule, u"caption", loc, root, path, section, name, items, status, except, ctx);
  RuleEval e;
  e.result.MatchFlag = true;  // must be cleared by every evaluation
  e.match = p.DoSearch(e.result);
  return e;
}
