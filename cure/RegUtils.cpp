/*
 * Reads live registry values, renders them as lines of the registry-export text format, and
 * applies such files. Each value becomes a quoted string, dword:, hex: or hex(n): line.
 * TRegExporter collects blocks as UTF-16 little-endian bytes behind a byte-order mark and the
 * version 5.00 header, and writes them in one call to SaveToFile. A block is a bracketed key line,
 * its value lines and a blank line, and each appended block is counted in blocks_. ImportRegImage
 * parses the whole image with ParseRegImage before it touches the registry, then applies the
 * operations in order and stops at the first failure.
 */
#include "cure/RegUtils.h"

#include "cure/RegImport.h"
#include "sys/Text.h"

namespace {

// The header line is followed by an empty line, so the first block starts after one blank line.
constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00\r\n\r\n";
constexpr std::u16string_view kNotFound = u"Not Found!";
// Depth 0 is the key given to AddKey. A key reached at depth 513 is not written, and neither is
// anything below it.
constexpr int kMaxKeyDepth = 512;  // deeper than the registry allows

// Each byte gives two digits, and bytes are joined by commas with none at the end, so {1, 2} gives
// "01,02". Three characters are reserved per byte for this.
std::u16string HexBytes(const std::vector<uint8_t>& bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += u',';
    out += HexText(bytes[i], 2);
  }
  return out;
}

// Width 1 gives the shortest digits, lowercased, so type 7 gives "7" for a hex(7): prefix.
std::u16string LowerHex(uint32_t value) {
  std::u16string digits = HexText(value, 1);
  return LowerAscii(digits);
}

// The stored text of a string value up to its first NUL.
std::u16string StoredText(const std::vector<uint8_t>& data) {
  std::u16string text;
  // Reads little-endian code units in pairs and ignores an odd trailing byte. Bytes 41 00 42 00 00
  // 00 give "AB".
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t c = char16_t(data[i] | data[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// A string written between quotes comes back as its text and one terminating NUL. True when that gives the
// stored bytes back exactly and the text fits on one line.
bool QuotedFormIsExact(const RegRawValue& value) {
  const auto& d = value.data;
  // The data must have an even length and end in a NUL code unit, which is two zero bytes.
  if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) return false;
  std::u16string text = StoredText(d);
  // The first NUL must be the last unit. For bytes 41 00 00 00 42 00 00 00 the text is "A", and
  // 1*2+2 = 4 is not 8, so the hex form keeps the embedded NUL and the "B".
  return text.size() * 2 + 2 == d.size() && !HasLineBreak(text);
}

std::u16string QuotedValueName(std::u16string_view name) {
  if (name.empty()) return u"@";
  // Backslashes are doubled before quotes are escaped. The other order would also double the
  // backslash just added before a quote, turning a"b into a\\"b instead of a\"b.
  return u"\"" + EscapeQuotes(DoubleBackslashes(name)) + u"\"";
}

std::u16string QuotedString(std::u16string_view text) { return u"\"" + EscapeQuotes(DoubleBackslashes(text)) + u"\""; }

std::u16string HexForm(const RegRawValue& value) {
  // Only kRegBinary takes the plain hex: prefix. Every other type is named by its number, e.g.
  // type 2 gives hex(2):.
  std::u16string prefix = value.type == kRegBinary ? u"hex:" : u"hex(" + LowerHex(value.type) + u"):";
  return prefix + HexBytes(value.data);
}

}  // namespace

std::u16string DoubleBackslashes(std::u16string_view text) { return ReplaceAll(text, u"\\", u"\\\\"); }

std::u16string EscapeQuotes(std::u16string_view text) { return ReplaceAll(text, u"\"", u"\\\""); }

// There are three outcomes. If the key cannot be opened, Data stays empty. If the value is missing
// from an open key, Data is kNotFound and Line stays empty. If the value is of an unreadable or
// unlisted kind, everything is left empty.
TValueLine BuildValueLine(Registry& reg, std::u16string_view root, std::u16string_view key, std::u16string_view name) {
  TValueLine out;
  auto k = reg.OpenRead(RootKeyFromName(root), key);
  if (k) {
    auto info = k->GetDataInfo(name);
    if (!info) {
      out.Name = u"\"" + std::u16string(name) + u"\"";
      out.Data = kNotFound;
      return out;
    }
    switch (info->kind) {
      case RegDataKind::String:
      case RegDataKind::ExpandString: {
        auto text = k->ReadString(name);
        if (!text) return out;
        out.Data = u"\"" + EscapeQuotes(*text) + u"\"";
        break;
      }
      case RegDataKind::Integer: {
        auto number = k->ReadNumber(name);
        if (!number) return out;  // a number of the wrong size: no plain form
        // Eight zero-padded digits, so 1 gives dword:00000001.
        out.Data = u"dword:" + HexText(*number, 8);
        break;
      }
      case RegDataKind::Binary: {
        auto bytes = k->ReadBytes(name);
        if (!bytes) return out;
        out.Data = u"hex:" + HexBytes(*bytes);
        break;
      }
      default:
        return out;
    }
  }
  // This point is reached either with Data filled from an open key or with Data empty because the
  // key could not be opened. In the second case a named value gets "" and the default value gives
  // just "@=".
  if (name.empty()) {
    out.Name = u"@";
  } else {
    out.Name = u"\"" + DoubleBackslashes(name) + u"\"";
    if (out.Data.empty()) out.Data = u"\"\"";
  }
  out.Line = out.Name + u"=" + out.Data;
  return out;
}

std::u16string ExactValueLine(std::u16string_view name, const RegRawValue& value) {
  std::u16string data;
  // Only kRegSz values whose quoted form is exact take that form. Every other type, and a
  // kRegDword whose data is not exactly four bytes, falls through to the hex form.
  if (value.type == kRegSz && QuotedFormIsExact(value)) {
    data = QuotedString(StoredText(value.data));
  } else if (value.type == kRegDword && value.data.size() == 4) {
    // The four bytes are read little-endian, so 78 56 34 12 gives dword:12345678.
    uint32_t n = uint32_t(value.data[0]) | uint32_t(value.data[1]) << 8 | uint32_t(value.data[2]) << 16 |
                 uint32_t(value.data[3]) << 24;
    data = u"dword:" + HexText(n, 8);
  } else {
    data = HexForm(value);
  }
  return QuotedValueName(name) + u"=" + data;
}

TRegExporter::TRegExporter(Registry& reg) : reg_(reg) {
  // Because the byte-order mark and header are written here, Image is a complete file even before
  // any block is added.
  image_ = {0xFF, 0xFE};
  Append(kHeader);
}

void TRegExporter::Append(std::u16string_view text) {
  image_.reserve(image_.size() + text.size() * 2);
  for (char16_t c : text) {
    // Each code unit is written low byte first, so u'A' becomes 41 00.
    image_.push_back(uint8_t(c & 0xFF));
    image_.push_back(uint8_t(c >> 8));
  }
}

void TRegExporter::AppendBlock(std::u16string_view root, std::u16string_view key, std::u16string_view valueText) {
  std::u16string block = u"[" + std::u16string(root) + u"\\" + std::u16string(key) + u"]\r\n";
  block += valueText;
  // valueText must not end in a line break itself: this adds the line's CRLF and the blank line
  // that closes the block.
  block += u"\r\n\r\n";
  Append(block);
  ++blocks_;
}

void TRegExporter::AddRegItem(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aSectionValue) {
  if (aSectionValue.empty()) return;
  // Backslashes are doubled first, so "C:\x" becomes "C:\\x". Only the exact upper-case "=DWORD:"
  // is changed to lower case.
  std::u16string text = ReplaceAll(DoubleBackslashes(aSectionValue), u"=DWORD:", u"=dword:");
  AppendBlock(aRoot, aKey, text);
}

void TRegExporter::AddItem(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aSection) {
  auto key = reg_.OpenRead(RootKeyFromName(aRoot), aKey);
  if (!key) {
    // Nothing to record for the default value; a named value is recorded as an empty string.
    if (!aSection.empty()) AppendBlock(aRoot, aKey, QuotedValueName(aSection) + u"=\"\"");
    return;
  }
  // A value that cannot be read appends nothing.
  auto raw = key->ReadRaw(aSection);
  if (!raw) return;
  std::u16string data;
  switch (DataKindOfType(raw->type)) {
    case RegDataKind::String:
    case RegDataKind::ExpandString: {
      // Only the text up to the first NUL is kept.
      std::u16string text = StoredText(raw->data);
      // A line break cannot stand between quotes: such a string is kept in its raw form.
      data = HasLineBreak(text) ? HexForm(*raw) : QuotedString(text);
      break;
    }
    case RegDataKind::Integer:
      // An integer whose data is not exactly four bytes has no dword: form, so nothing is
      // appended.
      if (raw->data.size() != 4) return;
      data = u"dword:" + HexText(uint32_t(raw->data[0]) | uint32_t(raw->data[1]) << 8 |
                                     uint32_t(raw->data[2]) << 16 | uint32_t(raw->data[3]) << 24,
                                 8);
      break;
    case RegDataKind::Binary:
      data = u"hex:" + HexBytes(raw->data);
      break;
    default:
      return;
  }
  AppendBlock(aRoot, aKey, QuotedValueName(aSection) + u"=" + data);
}

bool TRegExporter::AddValue(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aName) {
  auto key = reg_.OpenRead(RootKeyFromName(aRoot), aKey);
  std::optional<RegRawValue> raw;
  if (key) raw = key->ReadRaw(aName);
  // A key that cannot be opened and a value that is missing are handled alike. A deletion block is
  // appended, BlockCount grows by one, and the result is false.
  if (!raw) {
    AddValueDeletion(aRoot, aKey, aName);
    return false;
  }
  // Such a name appends nothing.
  if (HasLineBreak(aName)) return false;  // no line of the format can name it
  AppendBlock(aRoot, aKey, ExactValueLine(aName, *raw));
  return true;
}

void TRegExporter::AddValueDeletion(std::u16string_view aRoot, std::u16string_view aKey, std::u16string_view aName) {
  AppendBlock(aRoot, aKey, QuotedValueName(aName) + u"=-");
}

void TRegExporter::AddKeyDeletion(std::u16string_view aRoot, std::u16string_view aKey) {
  Append(u"[-" + std::u16string(aRoot) + u"\\" + std::u16string(aKey) + u"]\r\n\r\n");
  ++blocks_;
}

bool TRegExporter::AddKey(std::u16string_view aRoot, std::u16string_view aKey) {
  RegRoot root = RootKeyFromName(aRoot);
  // Even when the key exists, AppendKeyTree writes nothing if the key cannot be opened for
  // reading.
  if (!reg_.KeyExists(root, aKey)) return false;
  AppendKeyTree(root, aRoot, aKey, 0);
  return true;
}

// Writes each key's block before the blocks of its subkeys, so an import creates parents before
// children. Values that ReadRaw cannot read are skipped silently.
void TRegExporter::AppendKeyTree(RegRoot root, std::u16string_view rootName, std::u16string_view key, int depth) {
  auto k = reg_.OpenRead(root, key);
  if (!k || depth > kMaxKeyDepth) return;
  std::u16string block = u"[" + std::u16string(rootName) + u"\\" + std::u16string(key) + u"]\r\n";
  for (const auto& name : k->ValueNames()) {
    if (HasLineBreak(name)) continue;  // no line of the format can name it
    if (auto raw = k->ReadRaw(name)) block += ExactValueLine(name, *raw) + u"\r\n";
  }
  block += u"\r\n";
  Append(block);
  ++blocks_;
  // A subkey's path is the parent path, a backslash and the subkey name. Recursion goes at most
  // kMaxKeyDepth + 1 calls deep.
  for (const auto& sub : k->SubKeyNames()) AppendKeyTree(root, rootName, std::u16string(key) + u"\\" + sub, depth + 1);
}

bool TRegExporter::SaveToFile(std::u16string_view aFileName, FileSystem& fs) const {
  return fs.WriteAll(aFileName, image_);
}

// On a parse error the report carries the parser's line and message, Applied stays 0, and the
// registry is left untouched.
TRegImportReport ImportRegImage(const std::vector<uint8_t>& image, Registry& reg) {
  TRegImportReport report;
  TRegParseResult parsed = ParseRegImage(image);
  if (!parsed.ok) {
    report.Line = parsed.errorLine;
    report.Error = parsed.error;
    return report;
  }
  // Holds the key opened by the last OpenKey. A value operation before any OpenKey fails with its
  // value error.
  std::unique_ptr<RegKey> current;
  for (const TRegOperation& op : parsed.operations) {
    bool ok = true;
    switch (op.kind) {
      case TRegOperation::OpenKey:
        current = reg.OpenOrCreate(op.root, op.path);
        ok = current != nullptr;
        if (!ok) report.Error = u"cannot create the key";
        break;
      case TRegOperation::DeleteKey:
        // Resetting here makes value lines after a [-key] fail instead of landing on the key
        // opened earlier.
        current.reset();
        // A key that is already absent counts as deleted. The same holds for an absent value
        // below.
        ok = !reg.KeyExists(op.root, op.path) || reg.DeleteKey(op.root, op.path);
        if (!ok) report.Error = u"cannot delete the key";
        break;
      case TRegOperation::SetValue:
        ok = current && current->WriteRaw(op.name, op.value);
        if (!ok) report.Error = u"cannot write the value";
        break;
      case TRegOperation::DeleteValue:
        ok = current && (!current->ValueExists(op.name) || current->DeleteValue(op.name));
        if (!ok) report.Error = u"cannot delete the value";
        break;
    }
    if (!ok) {
      report.Line = op.line;
      return report;
    }
    // When an operation fails, Applied is the number of operations before it.
    ++report.Applied;
  }
  report.Ok = true;
  return report;
}

bool ImportRegFile(std::u16string_view aFileName, Registry& reg, FileSystem& fs, TRegImportReport* report) {
  TRegImportReport result;
  // When the file cannot be read, Line stays 0 and Applied stays 0.
  if (auto image = fs.ReadAll(aFileName)) {
    result = ImportRegImage(*image, reg);
  } else {
    result.Error = u"cannot read the file";
  }
  if (report) *report = result;
  return result.Ok;
}
