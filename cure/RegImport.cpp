/*
 * Turns the bytes of a registry-export file into a list of operations: key opens and deletions,
 * value sets and deletions, each with its source line. ParseRegImage decodes the image as UTF-16LE
 * after a byte-order mark, or as ANSI after a REGEDIT4 header. It splits the text into numbered
 * lines and checks the header line. Parser then walks the remaining lines once, tracking whether a
 * key is open; its idx_ may jump ahead when hex data continues onto further lines. The first error
 * ends the walk, and ok is set only when every line was accepted.
 */
#include "cure/RegImport.h"

#include "sys/Text.h"

namespace {

constexpr std::u16string_view kHeader5 = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kHeader4 = u"REGEDIT4";

struct Line {
  std::u16string_view text;
  int number;
};

std::vector<Line> SplitLines(std::u16string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  int number = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back({text.substr(start, i - start), number++});
    // Steps over the "\n" of a "\r\n" pair so that the pair counts as one break.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back({text.substr(start), number});
  return lines;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Gives -1 for any character that is not a hex digit; callers use this as their stop test.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// What may follow the data on its line: blanks, then nothing or a comment.
bool OnlyTrailer(std::u16string_view rest) {
  size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  return i == rest.size() || rest[i] == u';';
}

// A quoted text starting at text[pos] == '"'; \\ and \" are escapes, any other backslash is kept as written.
// On success pos is after the closing quote.
bool ParseQuoted(std::u16string_view text, size_t& pos, std::u16string& out) {
  out.clear();
  // Example: "a\"b" (quotes included) gives a"b, and "C:\x" gives C:\x. When no closing quote
  // comes, the result is false and pos is left as it was.
  for (size_t i = pos + 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"')) {
      out += text[++i];
    } else if (c == u'"') {
      pos = i + 1;
      return true;
    } else {
      out += c;
    }
  }
  return false;
}

// Low byte first: u'A' (0x41) gives 41 00. terminate adds two zero bytes, a UTF-16 NUL.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool terminate) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t c : text) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  if (terminate) {
    bytes.push_back(0);
    bytes.push_back(0);
  }
  return bytes;
}

class Parser {
 public:
  Parser(std::vector<Line> lines, bool ansi) : lines_(std::move(lines)), ansi_(ansi) {}

  // The loop starts at index 1 to skip the header. inKey is false until a key line opens a key,
  // and after a key deletion.
  TRegParseResult Run() {
    bool inKey = false;
    for (idx_ = 1; idx_ < lines_.size(); ++idx_) {
      std::u16string_view s = lines_[idx_].text;
      size_t p = 0;
      while (p < s.size() && IsBlank(s[p])) ++p;
      s = s.substr(p);
      // Blank lines and comment lines are skipped.
      if (s.empty() || s[0] == u';') continue;
      if (s[0] == u'[') {
        if (!ParseKeyLine(s, inKey)) return Fail();
      } else if (s[0] == u'"' || s[0] == u'@') {
        if (!inKey) return Fail(u"value line outside a key");
        if (!ParseValueLine(s)) return Fail();
      } else {
        return Fail(u"unrecognised line");
      }
    }
    result_.ok = true;
    // ok is set only here, after every line was accepted.
    return std::move(result_);
  }

 private:
  // Builds a fresh result, so the operations gathered so far are dropped. When why is empty, the
  // message stored by Error is used, and the index is kept inside the line list.
  TRegParseResult Fail(std::u16string_view why = {}) {
    TRegParseResult r;
    r.errorLine = lines_[idx_ < lines_.size() ? idx_ : lines_.size() - 1].number;
    r.error = why.empty() ? error_ : std::u16string(why);
    return r;
  }
  // Stores the message for Fail and returns false, so that the parse helpers can return Error(...)
  // directly.
  bool Error(std::u16string_view why) {
    error_ = why;
    return false;
  }

  bool ParseKeyLine(std::u16string_view s, bool& inKey) {
    while (!s.empty() && (IsBlank(s.back()))) s.remove_suffix(1);
    // Trailing blanks are stripped before the closing bracket is checked.
    if (s.size() < 2 || s.back() != u']') return Error(u"key line without closing bracket");
    std::u16string_view inner = s.substr(1, s.size() - 2);
    // A '-' right after '[' deletes the key. For a root name that RootKeyFromName accepts,
    // "[-ROOT\Software\X]" gives DeleteKey with the path "Software\X".
    bool del = !inner.empty() && inner[0] == u'-';
    if (del) inner.remove_prefix(1);
    // Without a backslash, the whole inner text is the root name and the path stays empty.
    size_t slash = inner.find(u'\\');
    std::u16string_view rootName = inner.substr(0, slash);
    RegRoot root = RootKeyFromName(rootName);
    if (root == RegRoot::None) return Error(u"unknown root key");
    TRegOperation op;
    op.kind = del ? TRegOperation::DeleteKey : TRegOperation::OpenKey;
    op.line = lines_[idx_].number;
    op.root = root;
    op.path = slash == std::u16string_view::npos ? std::u16string() : std::u16string(inner.substr(slash + 1));
    result_.operations.push_back(std::move(op));
    // Values after a deleted key have no key to go to.
    inKey = !del;
    return true;
  }

  bool ParseValueLine(std::u16string_view s) {
    TRegOperation op;
    op.line = lines_[idx_].number;
    size_t pos = 0;
    // '@' names the default value, so op.name stays empty.
    if (s[0] == u'@') {
      pos = 1;
    } else if (!ParseQuoted(s, pos, op.name)) {
      return Error(u"value name without closing quote");
    }
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (pos >= s.size() || s[pos] != u'=') return Error(u"\"=\" missing after the value name");
    ++pos;
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    std::u16string_view data = s.substr(pos);
    // A '-' followed only by blanks or a comment deletes the value. A '-' followed by anything
    // else reaches none of the later branches and ends as unknown data.
    if (!data.empty() && data[0] == u'-' && OnlyTrailer(data.substr(1))) {
      op.kind = TRegOperation::DeleteValue;
    } else if (!data.empty() && data[0] == u'"') {
      std::u16string text;
      size_t end = 0;
      if (!ParseQuoted(data, end, text)) return Error(u"string without closing quote");
      if (!OnlyTrailer(data.substr(end))) return Error(u"text after the string");
      op.kind = TRegOperation::SetValue;
      // A quoted string becomes REG_SZ data that includes its terminating NUL.
      op.value = RegRawValue{kRegSz, Utf16Bytes(text, true)};
    } else if (data.substr(0, 6) == u"dword:") {
      size_t i = 6;
      uint32_t number = 0;
      int digits = 0;
      // Example: "dword:0000002a" gives 0x2a, stored low byte first as 2a 00 00 00. The digit
      // limit of eight means every accepted number fits in 32 bits.
      for (; i < data.size() && HexDigit(data[i]) >= 0; ++i, ++digits) number = number << 4 | uint32_t(HexDigit(data[i]));
      if (digits == 0 || digits > 8) return Error(u"dword needs one to eight hexadecimal digits");
      if (!OnlyTrailer(data.substr(i))) return Error(u"text after the dword");
      op.kind = TRegOperation::SetValue;
      op.value = RegRawValue{kRegDword, {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                                         uint8_t(number >> 24)}};
    } else if (data.substr(0, 3) == u"hex") {
      size_t i = 3;
      // Plain "hex:" is binary data; "hex(7):" takes the type from the hex digits in the
      // parentheses.
      uint32_t type = kRegBinary;
      if (i < data.size() && data[i] == u'(') {
        type = 0;
        int digits = 0;
        for (++i; i < data.size() && HexDigit(data[i]) >= 0; ++i, ++digits) type = type << 4 | uint32_t(HexDigit(data[i]));
        if (digits == 0 || digits > 8 || i >= data.size() || data[i] != u')') return Error(u"bad hex(type)");
        ++i;
      }
      if (i >= data.size() || data[i] != u':') return Error(u"\":\" missing after hex");
      op.kind = TRegOperation::SetValue;
      op.value.type = type;
      // ParseHexBytes may move idx_ onto continuation lines, so Run resumes after the last line it
      // consumed. On failure, ParseHexBytes has already stored its message.
      if (!ParseHexBytes(data.substr(i + 1), op.value.data)) return false;
      // The ANSI bytes are converted to UTF-16 as they stand, with no terminator added.
      if (ansi_ && (type == kRegExpandSz || type == kRegMultiSz)) {
        // REGEDIT4 files hold these as ANSI text.
        std::string bytes(op.value.data.begin(), op.value.data.end());
        op.value.data = Utf16Bytes(AnsiToUtf16(bytes), false);
      }
    } else {
      return Error(u"unknown value data");
    }
    result_.operations.push_back(std::move(op));
    return true;
  }

  // Comma-separated bytes; a "\" at the end of a line continues the data on the next line.
  bool ParseHexBytes(std::u16string_view s, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (true) {
      while (i < s.size() && IsBlank(s[i])) ++i;
      // The end of the text or a ';' comment ends the data cleanly.
      if (i == s.size() || s[i] == u';') return true;
      if (s[i] == u'\\') {
        // Only blanks may follow the "\"; the data then resumes at the start of the next
        // non-comment line.
        if (!OnlyBlanks(s.substr(i + 1))) return Error(u"text after a line continuation");
        if (!NextDataLine(s)) return Error(u"line continuation at the end of the file");
        i = 0;
        continue;
      }
      int hi = HexDigit(s[i]);
      if (hi < 0) return Error(u"bad hexadecimal byte");
      int value = hi;
      ++i;
      // One or two digits make a byte: "a" gives 0x0a and "ab" gives 0xab. "abc" fails at "c",
      // because no comma follows "ab".
      if (i < s.size() && HexDigit(s[i]) >= 0) value = value << 4 | HexDigit(s[i++]);
      out.push_back(uint8_t(value));
      while (i < s.size() && IsBlank(s[i])) ++i;
      if (i < s.size() && s[i] == u',') {
        ++i;
      } else if (i < s.size() && s[i] != u';' && s[i] != u'\\') {
        return Error(u"bytes must be separated by commas");
      }
    }
  }

  static bool OnlyBlanks(std::u16string_view s) {
    for (char16_t c : s)
      if (!IsBlank(c)) return false;
    return true;
  }

  // Moves to the next line that continues hex data, passing over comment lines.
  bool NextDataLine(std::u16string_view& s) {
    // idx_ moves forward, so error lines and later parsing refer to the new line. A blank line
    // yields an empty s, which ends the data.
    while (idx_ + 1 < lines_.size()) {
      ++idx_;
      std::u16string_view t = lines_[idx_].text;
      size_t p = 0;
      while (p < t.size() && IsBlank(t[p])) ++p;
      t = t.substr(p);
      if (!t.empty() && t[0] == u';') continue;
      s = t;
      return true;
    }
    return false;
  }

  std::vector<Line> lines_;
  bool ansi_;
  size_t idx_ = 0;
  std::u16string error_;
  TRegParseResult result_;
};

}  // namespace

TRegParseResult ParseRegImage(const std::vector<uint8_t>& image) {
  TRegParseResult bad;
  std::u16string text;
  bool ansi = false;
  // An FF FE byte-order mark selects UTF-16LE.
  if (image.size() >= 2 && image[0] == 0xFF && image[1] == 0xFE) {
    // UTF-16 text needs an even byte count.
    if (image.size() % 2 != 0) {
      bad.error = u"UTF-16 file with an odd number of bytes";
      return bad;
    }
    text.reserve(image.size() / 2);
    // Starts at 2 to skip the mark, then joins each pair low byte first.
    for (size_t i = 2; i + 1 < image.size(); i += 2) text += char16_t(image[i] | image[i + 1] << 8);
  } else if (image.size() >= kHeader4.size() &&
             std::equal(kHeader4.begin(), kHeader4.end(), image.begin(),
                        [](char16_t a, uint8_t b) { return a == char16_t(b); })) {
    // This branch is reached only when the first bytes equal the REGEDIT4 text, compared byte by
    // byte.
    ansi = true;
    text = AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  } else {
    bad.error = u"not a registry-export file (no UTF-16 byte-order mark and no REGEDIT4 header)";
    return bad;
  }
  std::vector<Line> lines = SplitLines(text);
  // The header is compared after trimming trailing blanks. UTF-16 files need the version-5 header
  // and ANSI files need REGEDIT4.
  if (lines.empty() || TrimRight(lines[0].text) != (ansi ? kHeader4 : kHeader5)) {
    bad.errorLine = 1;
    bad.error = u"unknown header";
    return bad;
  }
  return Parser(std::move(lines), ansi).Run();
}
