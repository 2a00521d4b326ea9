/*
 * Wraps the Registry interface in one-call string reads, writes and value deletes, each with an
 * overload that uses SystemRegistry(); any exception from the registry is caught here.
 * ShellFolderPath reads the user's Shell Folders entry and, when that is empty, the machine's
 * entry under the same key path.
 */
#include "sys/RegStrings.h"

std::u16string ReadRegString(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name,
                             std::u16string_view fallback) {
  try {
    std::unique_ptr<RegKey> key = reg.OpenRead(root, path);
    // A value that exists but for which ReadString gives an empty optional also falls back.
    if (key && key->ValueExists(name)) {
      if (std::optional<std::u16string> text = key->ReadString(name)) return *text;
    }
  } catch (...) {
  }
  // Reached for a missing key, a missing value, a non-string read, or any exception.
  return std::u16string(fallback);
}

std::u16string ReadRegString(RegRoot root, std::u16string_view path, std::u16string_view name,
                             std::u16string_view fallback) {
  return ReadRegString(SystemRegistry(), root, path, name, fallback);
}

void WriteRegString(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text) {
  try {
    if (std::unique_ptr<RegKey> key = reg.OpenOrCreate(root, path)) key->WriteString(name, text);
  } catch (...) {
  }
}

void WriteRegString(RegRoot root, std::u16string_view path, std::u16string_view name, std::u16string_view text) {
  WriteRegString(SystemRegistry(), root, path, name, text);
}

bool DeleteRegValue(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name) {
  try {
    std::unique_ptr<RegKey> key = reg.OpenExisting(root, path);
    if (!key) return !reg.KeyExists(root, path);  // no key, no value; a key we may not open keeps it
    if (!key->ValueExists(name)) return true;
    // The value is checked again after DeleteValue, so true means it is really gone, not merely
    // that the call reported success.
    return key->DeleteValue(name) && !key->ValueExists(name);
  } catch (...) {
    return false;
  }
}

bool DeleteRegValue(RegRoot root, std::u16string_view path, std::u16string_view name) {
  return DeleteRegValue(SystemRegistry(), root, path, name);
}

std::u16string CommonShellFolderPath(Registry& reg, std::u16string_view name) {
  return ReadRegString(reg, RegRoot::LocalMachine, kShellFoldersKey, name, u"");
}

std::u16string CommonShellFolderPath(std::u16string_view name) { return CommonShellFolderPath(SystemRegistry(), name); }

std::u16string ShellFolderPath(Registry& reg, std::u16string_view name) {
  std::u16string path = ReadRegString(reg, RegRoot::CurrentUser, kShellFoldersKey, name, u"");
  // An empty user entry counts as missing, so a value set to "" falls back to the machine's entry.
  return path.empty() ? CommonShellFolderPath(reg, name) : path;
}

std::u16string ShellFolderPath(std::u16string_view name) { return ShellFolderPath(SystemRegistry(), name); }
