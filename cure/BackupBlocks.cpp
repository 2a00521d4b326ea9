#include "cure/BackupBlocks.h"

#include "sys/Text.h"

namespace {

constexpr char16_t kHeader[] = u"Windows Registry Editor Version 5.00\r\n\r\n";

std::u16string EscapeRegText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out;
}

std::u16string NamePart(std::u16string_view name) {
  if (name.empty()) return u"@";
  std::u16string part(1, u'"');
  part += EscapeRegText(name);
  part += u'"';
  return part;
}

std::u16string HexList(const std::vector<uint8_t>& data) {
  std::u16string out;
  out.reserve(data.size() * 3);
  for (size_t i = 0; i < data.size(); ++i) {
    if (i) out += u',';
    out += HexText(data[i], 2);
  }
  return out;
}

// The text of a REG_SZ value when writing it as a quoted string gives the same bytes back on import: the
// data is UTF-16 ending in exactly one NUL, with no NUL, CR or LF inside.
std::optional<std::u16string> LosslessText(const std::vector<uint8_t>& data) {
  if (data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
  std::u16string text;
  size_t units = data.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    char16_t c = char16_t(data[2 * i] | (uint16_t(data[2 * i + 1]) << 8));
    bool last = i + 1 == units;
    if (last) return c == 0 ? std::optional<std::u16string>(text) : std::nullopt;
    if (c == 0 || c == u'\r' || c == u'\n') return std::nullopt;
    text += c;
  }
  return std::nullopt;
}

std::u16string DataPart(const RegRawValue& value) {
  if (value.type == kRegSz) {
    if (auto text = LosslessText(value.data)) {
      std::u16string quoted(1, u'"');
      quoted += EscapeRegText(*text);
      quoted += u'"';
      return quoted;
    }
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t n = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 | uint32_t(value.data[2]) << 16 |
                 uint32_t(value.data[3]) << 24;
    return u"dword:" + HexText(n, 8);
  }
  if (value.type == kRegBinary) return u"hex:" + HexList(value.data);
  std::u16string type = LowerAscii(HexText(value.type, 1));
  while (type.size() > 1 && type[0] == u'0') type.erase(0, 1);
  return u"hex(" + type + u"):" + HexList(value.data);
}

std::u16string KeyLine(std::u16string_view rootName, std::u16string_view keyPath) {
  std::u16string line(1, u'[');
  line.append(rootName).append(1, u'\\').append(keyPath).append(u"]\r\n");
  return line;
}

bool AppendKeySections(Registry& reg, RegRoot root, std::u16string_view rootName, const std::u16string& path,
                       std::u16string& out, int depth) {
  if (depth > 512) return false;
  auto key = reg.OpenRead(root, path);
  if (!key) return false;
  out += KeyLine(rootName, path);
  for (const auto& name : key->ValueNames()) {
    if (!CanNameInFile(name)) return false;
    auto raw = key->ReadRaw(name);
    if (!raw) return false;
    out += ExactBackupLine(name, *raw) + u"\r\n";
  }
  for (const auto& sub : key->SubKeyNames())
    if (!AppendKeySections(reg, root, rootName, path + u"\\" + sub, out, depth + 1)) return false;
  return true;
}

}  // namespace

bool CanNameInFile(std::u16string_view name) { return name.find_first_of(u"\r\n") == std::u16string_view::npos; }

std::string Utf16LeBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

std::string RegFileHeaderBytes() { return std::string("\xFF\xFE", 2) + Utf16LeBytes(kHeader); }

std::u16string ExactBackupLine(std::u16string_view name, const RegRawValue& value) {
  std::u16string line = NamePart(name);
  line += u'=';
  line += DataPart(value);
  return line;
}

std::u16string DeleteValueLine(std::u16string_view name) { return NamePart(name) + u"=-"; }

std::u16string ValueBlock(std::u16string_view rootName, std::u16string_view keyPath, std::u16string_view line) {
  return KeyLine(rootName, keyPath) + std::u16string(line) + u"\r\n\r\n";
}

std::optional<std::u16string> WholeKeyBlock(Registry& reg, std::u16string_view rootName,
                                            std::u16string_view keyPath) {
  RegRoot root = RootKeyFromName(rootName);
  std::u16string out;
  if (!AppendKeySections(reg, root, rootName, std::u16string(keyPath), out, 0)) return std::nullopt;
  return out + u"\r\n";
}
