/*
 * Keeps an in-memory registry as a tree of shared Nodes below eight root slots. Each node holds
 * its children and its values in insertion order, with names matched by SameText. Opening walks
 * the tree through Find and wraps the node in a MemoryKey, which shares the registry's recursive
 * mutex and records whether writes are allowed. DeleteKey detaches a subtree and flags each node
 * in it deleted. Keys still open on that subtree then read as empty and refuse writes.
 */
#include "platform/MemoryRegistry.h"

#include <algorithm>

#include "sys/Text.h"

struct MemoryRegistry::Node {
  std::u16string name;
  bool deleted = false;
  // Shared ownership lets an open MemoryKey keep its node alive after DeleteKey has detached it.
  std::vector<std::shared_ptr<Node>> children;
  std::vector<std::pair<std::u16string, RegRawValue>> values;

  std::shared_ptr<Node> Child(std::u16string_view childName) const {
    // A linear search that returns the first child equal by SameText. Find adds a child only when
    // none matches, so there is at most one match.
    for (auto& c : children)
      if (SameText(c->name, childName)) return c;
    return nullptr;
  }
  RegRawValue* Value(std::u16string_view valueName) {
    // The returned pointer points into the values vector, so it is used only while the mutex is
    // held and before any insertion or erase.
    for (auto& v : values)
      if (SameText(v.first, valueName)) return &v.second;
    return nullptr;
  }
};

namespace {

using Node = MemoryRegistry::Node;
using Lock = std::lock_guard<std::recursive_mutex>;

void MarkDeleted(Node& node) {
  node.deleted = true;
  // Recursion is needed because a detached node keeps its children, and keys may still be open on
  // any of them.
  for (auto& c : node.children) MarkDeleted(*c);
}

// Splits a key path at backslashes; a trailing backslash is tolerated, empty inner names are not.
bool SplitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& parts) {
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  // A path of only backslashes, or an empty one, gives no parts, which Find takes as the root
  // itself.
  if (path.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t end = path.find(u'\\', start);
    std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
    // An empty inner name, such as "A\\B", and any name over 255 characters make the whole path
    // invalid.
    if (part.empty() || part.size() > 255) return false;
    parts.push_back(part);
    if (end == std::u16string_view::npos) return true;
    start = end + 1;
  }
}

// A view of one node. Each method checks the node's deleted flag under the shared mutex, so a key
// opened before DeleteKey reports no values and no subkeys.
class MemoryKey final : public RegKey {
 public:
  MemoryKey(std::shared_ptr<Node> node, std::shared_ptr<std::recursive_mutex> mutex, bool writable)
      : node_(std::move(node)), mutex_(std::move(mutex)), writable_(writable) {}

  bool HasSubKeys() override {
    Lock lock(*mutex_);
    // A deleted node still holds its children, so the flag is checked first.
    return !node_->deleted && !node_->children.empty();
  }
  std::vector<std::u16string> SubKeyNames() override {
    Lock lock(*mutex_);
    std::vector<std::u16string> names;
    if (node_->deleted) return names;
    for (auto& c : node_->children) names.push_back(c->name);
    return names;
  }
  std::vector<std::u16string> ValueNames() override {
    Lock lock(*mutex_);
    std::vector<std::u16string> names;
    if (node_->deleted) return names;
    for (auto& v : node_->values) names.push_back(v.first);
    return names;
  }
  bool ValueExists(std::u16string_view name) override {
    Lock lock(*mutex_);
    return !node_->deleted && node_->Value(name) != nullptr;
  }
  std::optional<RegDataInfo> GetDataInfo(std::u16string_view name) override {
    Lock lock(*mutex_);
    const RegRawValue* v = node_->deleted ? nullptr : node_->Value(name);
    if (!v) return std::nullopt;
    return RegDataInfo{DataKindOfType(v->type), v->type, uint32_t(v->data.size())};
  }
  std::optional<std::u16string> ReadString(std::u16string_view name) override {
    Lock lock(*mutex_);
    const RegRawValue* v = node_->deleted ? nullptr : node_->Value(name);
    // A missing value gives empty text, not nullopt, which is why ReadStringValue checks
    // ValueExists first.
    if (!v) return std::u16string();
    if (v->type != kRegSz && v->type != kRegExpandSz) return std::nullopt;
    return StringFromRegBytes(v->data);
  }
  std::optional<uint32_t> ReadNumber(std::u16string_view name) override {
    Lock lock(*mutex_);
    const RegRawValue* v = node_->deleted ? nullptr : node_->Value(name);
    if (!v) return std::nullopt;
    // Only a REG_DWORD of exactly four bytes converts; any other type or length gives nullopt.
    return NumberFromRegValue(v->type, v->data);
  }
  std::optional<std::vector<uint8_t>> ReadBytes(std::u16string_view name) override {
    Lock lock(*mutex_);
    const RegRawValue* v = node_->deleted ? nullptr : node_->Value(name);
    if (!v) return std::nullopt;
    return v->data;
  }
  std::optional<RegRawValue> ReadRaw(std::u16string_view name) override {
    Lock lock(*mutex_);
    const RegRawValue* v = node_->deleted ? nullptr : node_->Value(name);
    if (!v) return std::nullopt;
    return *v;
  }
  std::optional<RegNamedValue> EnumValue(uint32_t index) override {
    Lock lock(*mutex_);
    // Indexes follow insertion order. Deleting a value shifts the later ones down by one.
    if (node_->deleted || index >= node_->values.size()) return std::nullopt;
    const auto& [name, value] = node_->values[index];
    return RegNamedValue{name, value};
  }
  bool WriteString(std::u16string_view name, std::u16string_view text) override {
    // Stored as little-endian UTF-16 with a two-byte terminator. For example, "ab" becomes 61 00
    // 62 00 00 00.
    RegRawValue raw{kRegSz, {}};
    for (char16_t c : text) {
      raw.data.push_back(uint8_t(c & 0xFF));
      raw.data.push_back(uint8_t(c >> 8));
    }
    raw.data.push_back(0);
    raw.data.push_back(0);
    return WriteRaw(name, raw);
  }
  bool WriteRaw(std::u16string_view name, const RegRawValue& value) override {
    Lock lock(*mutex_);
    // Keys from OpenRead were made with writable false, so every write through them fails here.
    if (!writable_ || node_->deleted) return false;
    // An existing value keeps its place in the enumeration and its stored spelling; only type and
    // data change. A new name is appended.
    if (RegRawValue* v = node_->Value(name)) {
      *v = value;
    } else {
      node_->values.emplace_back(std::u16string(name), value);
    }
    return true;
  }
  bool DeleteValue(std::u16string_view name) override {
    Lock lock(*mutex_);
    if (!writable_ || node_->deleted) return false;
    auto& vals = node_->values;
    // The name is matched by SameText, as in Node::Value.
    auto it = std::find_if(vals.begin(), vals.end(), [&](auto& v) { return SameText(v.first, name); });
    if (it == vals.end()) return false;
    vals.erase(it);
    return true;
  }

 private:
  std::shared_ptr<Node> node_;
  std::shared_ptr<std::recursive_mutex> mutex_;
  bool writable_;
};

}  // namespace

// The mutex lives in a shared_ptr that every MemoryKey also holds, so keys can lock it after the
// registry is gone.
MemoryRegistry::MemoryRegistry() : mutex_(std::make_shared<std::recursive_mutex>()) {
  // Slot 0 (None) also gets a node but is never reached, because Find rejects None.
  for (auto& r : roots_) r = std::make_shared<Node>();
}

MemoryRegistry::~MemoryRegistry() = default;

std::shared_ptr<Node> MemoryRegistry::Find(RegRoot root, std::u16string_view path, bool create) {
  // Roots beyond the eight slots give nullptr, as does None.
  if (root == RegRoot::None || size_t(root) >= std::size(roots_)) return nullptr;
  std::vector<std::u16string_view> parts;
  if (!SplitKeyPath(path, parts)) return nullptr;
  std::shared_ptr<Node> node = roots_[size_t(root)];
  for (auto part : parts) {
    auto child = node->Child(part);
    if (!child) {
      if (!create) return nullptr;
      // With create set, each missing level is added under the name as spelled in the path.
      child = std::make_shared<Node>();
      child->name = std::u16string(part);
      node->children.push_back(child);
    }
    node = child;
  }
  return node;
}

std::unique_ptr<RegKey> MemoryRegistry::OpenRead(RegRoot root, std::u16string_view path) {
  Lock lock(*mutex_);
  auto node = Find(root, path, false);
  // Read-only wrapper: the same node, but writes through it are refused.
  return node ? std::make_unique<MemoryKey>(node, mutex_, false) : nullptr;
}

std::unique_ptr<RegKey> MemoryRegistry::OpenExisting(RegRoot root, std::u16string_view path) {
  Lock lock(*mutex_);
  auto node = Find(root, path, false);
  return node ? std::make_unique<MemoryKey>(node, mutex_, true) : nullptr;
}

std::unique_ptr<RegKey> MemoryRegistry::OpenOrCreate(RegRoot root, std::u16string_view path) {
  Lock lock(*mutex_);
  auto node = Find(root, path, true);
  return node ? std::make_unique<MemoryKey>(node, mutex_, true) : nullptr;
}

bool MemoryRegistry::KeyExists(RegRoot root, std::u16string_view path) {
  Lock lock(*mutex_);
  return Find(root, path, false) != nullptr;
}

bool MemoryRegistry::DeleteKey(RegRoot root, std::u16string_view path) {
  Lock lock(*mutex_);
  while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
  std::vector<std::u16string_view> parts;
  // No parts means the path names a root, which can never be deleted.
  if (!SplitKeyPath(path, parts) || parts.empty()) return false;  // never a root
  // The last name is cut off the trimmed path. For example, "A\B\C" leaves "A\B\" and then "A\B";
  // a single "C" leaves "", which is the root.
  auto parentPath = path.substr(0, path.size() - parts.back().size());
  while (!parentPath.empty() && parentPath.back() == u'\\') parentPath.remove_suffix(1);
  auto parent = Find(root, parentPath, false);
  if (!parent) return false;
  auto& kids = parent->children;
  auto it = std::find_if(kids.begin(), kids.end(), [&](auto& c) { return SameText(c->name, parts.back()); });
  if (it == kids.end()) return false;
  // Marked before erasing, so keys already open on the subtree see the deletion once it is
  // unlinked from its parent.
  MarkDeleted(**it);
  kids.erase(it);
  return true;
}
