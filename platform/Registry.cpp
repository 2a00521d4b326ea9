/*
 * Shared registry helpers. They map root names to RegRoot and back through one table, map value
 * types to data kinds, and decode stored bytes as little-endian UTF-16 text or a 32-bit number.
 */
#include "platform/Registry.h"

#include "sys/Text.h"

namespace {
// Each entry's index equals its RegRoot value; index 0 is None, with an empty name.
constexpr std::u16string_view kRootNames[] = {
    u"",
    u"HKEY_CLASSES_ROOT",
    u"HKEY_CURRENT_USER",
    u"HKEY_LOCAL_MACHINE",
    u"HKEY_USERS",
    u"HKEY_PERFORMANCE_DATA",
    u"HKEY_CURRENT_CONFIG",
    u"HKEY_DYN_DATA",
};
}  // namespace

RegRoot RootKeyFromName(std::u16string_view name) {
  // The search starts at 1, so no name, not even an empty one, ever maps to None.
  for (size_t i = 1; i < std::size(kRootNames); ++i)
    if (SameText(name, kRootNames[i])) return RegRoot(i);
  return RegRoot::None;
}

std::u16string RootKeyName(RegRoot root) {
  size_t i = size_t(root);
  // Out-of-range values give an empty name, as None does.
  return i < std::size(kRootNames) ? std::u16string(kRootNames[i]) : std::u16string();
}

RegDataKind DataKindOfType(uint32_t type) {
  switch (type) {
    case kRegSz: return RegDataKind::String;
    case kRegExpandSz: return RegDataKind::ExpandString;
    case kRegDword: return RegDataKind::Integer;
    case kRegBinary: return RegDataKind::Binary;
    default: return RegDataKind::Other;
  }
}

std::u16string StringFromRegBytes(const std::vector<uint8_t>& data) {
  std::u16string text;
  text.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    // Little-endian pairs: bytes 41 00 give u'A'. An odd last byte is never read, because i + 1
    // must be in range.
    char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::optional<uint32_t> NumberFromRegValue(uint32_t type, const std::vector<uint8_t>& data) {
  if (type != kRegDword || data.size() != 4) return std::nullopt;
  // Little-endian: bytes 01 02 00 00 give 0x201, which is 513.
  return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

std::optional<std::u16string> ReadStringValue(Registry& reg, RegRoot root, std::u16string_view path,
                                              std::u16string_view name) {
  auto key = reg.OpenRead(root, path);
  // ValueExists is checked first because ReadString gives empty text for a missing value. This
  // makes a missing value nullopt here, while a value of the wrong kind still gives nullopt
  // through ReadString.
  if (!key || !key->ValueExists(name)) return std::nullopt;
  return key->ReadString(name);
}
