#pragma once
// Reader of registry-export files: turns the file into a list of operations without touching the registry,
// so that a malformed file is rejected whole before anything is applied.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

struct TRegOperation {
  enum Kind : uint8_t { OpenKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = OpenKey;
  int line = 0;            // 1-based line of the file
  RegRoot root = RegRoot::None;  // OpenKey, DeleteKey
  std::u16string path;     // OpenKey, DeleteKey: key path below the root
  std::u16string name;     // SetValue, DeleteValue: value name, empty for the default value
  RegRawValue value;       // SetValue
};

struct TRegParseResult {
  bool ok = false;
  int errorLine = 0;  // 0: the file as a whole (header, encoding)
  std::u16string error;
  std::vector<TRegOperation> operations;
};

// Accepts UTF-16 little-endian text with a byte-order mark whose first line is
// "Windows Registry Editor Version 5.00", or ANSI (Windows-1252) text whose first line is "REGEDIT4".
// Lines: [ROOT\key] opens (creates) a key, [-ROOT\key] deletes one; "name"= or @= followed by a quoted string
// (\\ and \" escapes), dword:XXXXXXXX, hex:bytes or hex(type):bytes (continued over lines with a trailing
// "\"), or - to delete the value; ";" starts a comment; blank lines are ignored. Root names are the full
// HKEY_... names. In REGEDIT4 files hex(2) and hex(7) data are ANSI text and become UTF-16.
TRegParseResult ParseRegImage(const std::vector<uint8_t>& image);
