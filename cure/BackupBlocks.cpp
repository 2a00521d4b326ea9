/*
 * Builds text in the registry editor's export format. Key lines are bracketed "root\\path", value
 * names are quoted with backslash and quote escaped, and whole-key blocks are gathered by walking
 * a key and its subkeys depth first. Text is assembled as UTF-16 and turned into little-endian
 * bytes, with a byte-order mark only on the header.
 */
#include "cure/BackupBlocks.h"

#include "cure/RegUtils.h"

#include "sys/Text.h"

namespace {

constexpr char16_t kHeader[] = u"Windows Registry Editor Version 5.00\r\n\r\n";

std::u16string EscapeRegText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  for (char16_t c : text) {
    // A backslash or a quote gets a backslash in front: the name a"b\c becomes a\"b\\c.
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out;
}

std::u16string NamePart(std::u16string_view name) {
  // An empty name stands for the key's default value, which the format writes as @.
  if (name.empty()) return u"@";
  std::u16string part(1, u'"');
  part += EscapeRegText(name);
  part += u'"';
  return part;
}

std::u16string KeyLine(std::u16string_view rootName, std::u16string_view keyPath) {
  std::u16string line(1, u'[');
  line.append(rootName).append(1, u'\\').append(keyPath).append(u"]\r\n");
  return line;
}

bool AppendKeySections(Registry& reg, RegRoot root, std::u16string_view rootName, const std::u16string& path,
                       std::u16string& out, int depth) {
  // A key nested more than 512 levels below the starting key fails the whole block instead of
  // recursing further.
  if (depth > 512) return false;
  auto key = reg.OpenRead(root, path);
  if (!key) return false;
  out += KeyLine(rootName, path);
  for (const auto& name : key->ValueNames()) {
    // Any failure here, whether a name that cannot be written, a value that cannot be read or a
    // subkey that cannot be opened, returns false. WholeKeyBlock then discards the partial text
    // and gives nullopt.
    if (!CanNameInFile(name)) return false;
    auto raw = key->ReadRaw(name);
    if (!raw) return false;
    out += ExactValueLine(name, *raw) + u"\r\n";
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
    // The low byte comes first: u'A' (0x0041) becomes 0x41 0x00. Surrogates are written as the
    // code units they are.
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

std::string RegFileHeaderBytes() { return std::string("\xFF\xFE", 2) + Utf16LeBytes(kHeader); }

std::u16string DeleteValueLine(std::u16string_view name) { return NamePart(name) + u"=-"; }

std::u16string ValueBlock(std::u16string_view rootName, std::u16string_view keyPath, std::u16string_view line) {
  return KeyLine(rootName, keyPath) + std::u16string(line) + u"\r\n\r\n";
}

std::optional<std::u16string> WholeKeyBlock(Registry& reg, std::u16string_view rootName,
                                            std::u16string_view keyPath) {
  RegRoot root = RootKeyFromName(rootName);
  std::u16string out;
  if (!AppendKeySections(reg, root, rootName, std::u16string(keyPath), out, 0)) return std::nullopt;
  // The last value line already ends in CR LF, so this extra CR LF adds the empty line that closes
  // the block.
  return out + u"\r\n";
}
