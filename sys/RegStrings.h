#pragma once
// One-call registry string reads and writes for settings-like values, and the shell's folder table.
// Every registry failure is swallowed: reads give the default, writes do nothing.
#include <string>
#include <string_view>

#include "platform/Registry.h"

// The string value, or `fallback` when the key or value is missing, not a string, or unreadable.
std::u16string ReadRegString(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name,
                             std::u16string_view fallback);
std::u16string ReadRegString(RegRoot root, std::u16string_view path, std::u16string_view name,
                             std::u16string_view fallback);
// Writes a string value, creating the key when missing.
void WriteRegString(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text);
void WriteRegString(RegRoot root, std::u16string_view path, std::u16string_view name, std::u16string_view text);
// True when the value is gone afterwards (deleted now, or not there at all); false when it could not be
// deleted.
bool DeleteRegValue(Registry& reg, RegRoot root, std::u16string_view path, std::u16string_view name);
bool DeleteRegValue(RegRoot root, std::u16string_view path, std::u16string_view name);

// A folder from the current user's "Shell Folders" table ("AppData", "Cache", ...); when that is empty,
// the machine's entry of the same name. Empty when neither has one.
std::u16string ShellFolderPath(Registry& reg, std::u16string_view name);
std::u16string ShellFolderPath(std::u16string_view name);
// The machine's entry only ("Common AppData").
std::u16string CommonShellFolderPath(Registry& reg, std::u16string_view name);
std::u16string CommonShellFolderPath(std::u16string_view name);

inline constexpr char16_t kShellFoldersKey[] = u"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
