#pragma once
// An in-memory registry with the real one's rules: names compared by the registry's case rule, values
// kept in insertion order (as Windows enumerates them), the default value listed only when set.
#include <mutex>

#include "platform/Registry.h"

class MemoryRegistry final : public Registry {
 public:
  MemoryRegistry();
  ~MemoryRegistry() override;
  std::unique_ptr<RegKey> OpenRead(RegRoot root, std::u16string_view path) override;
  std::unique_ptr<RegKey> OpenExisting(RegRoot root, std::u16string_view path) override;
  std::unique_ptr<RegKey> OpenOrCreate(RegRoot root, std::u16string_view path) override;
  bool KeyExists(RegRoot root, std::u16string_view path) override;
  bool DeleteKey(RegRoot root, std::u16string_view path) override;

  struct Node;

 private:
  std::shared_ptr<Node> Find(RegRoot root, std::u16string_view path, bool create);
  std::shared_ptr<std::recursive_mutex> mutex_;
  std::shared_ptr<Node> roots_[8];
};
