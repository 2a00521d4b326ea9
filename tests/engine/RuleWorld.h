#pragma once
// A small world for rule tests: a registry, the shared test disk and environment, and shortcut targets
// (relative paths are taken against "cwd" below the base).
#include <map>

#include "tests/engine/DiskWorld.h"
#include "engine/ZovRule.h"
#include "platform/MemoryRegistry.h"

class RuleWorld : public DiskWorld {
 public:
  explicit RuleWorld(Registry& reg) : DiskWorld(u"cwd"), reg_(reg) {}

  std::map<std::u16string, std::optional<std::u16string>>& Links() { return links_; }

  TRuleContext Context() {
    return TRuleContext{reg_, Files(), Env(), [this](std::u16string_view file) -> std::optional<std::u16string> {
                          for (auto& [name, target] : links_)
                            if (SameText(name, file)) return target;
                          return std::u16string();
                        }};
  }

 private:
  Registry& reg_;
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
