#pragma once
// Blocks of the backup file in the registry editor's export format (version 5.00, UTF-16 LE), written one
// change at a time. Values use the exact forms of ExactValueLine (cure/RegUtils.h), which keep type and
// bytes, so that importing the backup gives every value back unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

// The byte-order mark and "Windows Registry Editor Version 5.00" CR LF CR LF: 82 bytes.
std::string RegFileHeaderBytes();
// UTF-16 LE bytes of `text`, unpaired surrogates included.
std::string Utf16LeBytes(std::u16string_view text);

// False for a value name that no line of the format can hold (a line break inside).
bool CanNameInFile(std::u16string_view name);
// `"name"=-` (`@=-`): importing it removes the value.
std::u16string DeleteValueLine(std::u16string_view name);

// One block: key line, `line`, empty line.
std::u16string ValueBlock(std::u16string_view rootName, std::u16string_view keyPath, std::u16string_view line);

// One block that recreates the key with every value and every subkey (empty ones too), key sections
// back to back so that the whole key counts as one change. nullopt when the key or any part of it cannot
// be read: a key that cannot be backed up whole must not be deleted.
std::optional<std::u16string> WholeKeyBlock(Registry& reg, std::u16string_view rootName, std::u16string_view keyPath);
