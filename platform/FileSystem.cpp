/*
 * Derives the attribute, existence and size queries from the virtual Entry lookup, so a missing
 * path gives nullopt or false. A link's own attributes are used, because Entry does not follow
 * links.
 */
#include "platform/FileSystem.h"

std::optional<uint32_t> FileSystem::Attributes(std::u16string_view path) {
  auto entry = Entry(path);
  if (!entry) return std::nullopt;
  return entry->attributes;
}

bool FileSystem::FileExists(std::u16string_view path) {
  auto attr = Attributes(path);
  return attr && !(*attr & FileAttr::Directory);
}

bool FileSystem::FolderExists(std::u16string_view path) {
  auto attr = Attributes(path);
  return attr && (*attr & FileAttr::Directory);
}

std::optional<uint64_t> FileSystem::FileSize(std::u16string_view path) {
  auto entry = Entry(path);
  if (!entry || entry->IsFolder()) return std::nullopt;
  return entry->size;
}
