#pragma once
// Tricky profile files: the ones under tests/data/topicdb plus generated ones (line ends, long values,
// Unicode, blanks), each text file also in every byte-order-marked encoding.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "sys/Text.h"

struct ProfileCorpusFile {
  std::string name;
  std::string bytes;
  // Whether the system's profile functions are a fair judge (not for NULs in the text and an odd last
  // byte of UTF-16, where Wine's reading is not well defined).
  bool oracle = true;
};

// Case changes of ASCII letters only: Wine matches other letters case-sensitively, we (like the
// registry) do not, and topic keys are ASCII.
inline std::u16string UpperAscii(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

// The text of a file in the given encoding: "ansi", "utf8bom", "utf16le", "utf16be".
inline std::string EncodeProfileText(const std::u16string& text, const std::string& encoding) {
  if (encoding == "ansi") return Utf16ToAnsi(text);
  if (encoding == "utf8bom") return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
  bool little = encoding == "utf16le";
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : text) {
    char lo = char(c & 0xFF), hi = char(c >> 8);
    bytes.push_back(little ? lo : hi);
    bytes.push_back(little ? hi : lo);
  }
  return bytes;
}

inline std::vector<ProfileCorpusFile> ProfileCorpus() {
  std::vector<ProfileCorpusFile> corpus;
  std::vector<std::pair<std::string, std::u16string>> texts;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "tests" / "data" / "topicdb")) {
    if (entry.path().filename().string()[0] == '.') continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    texts.emplace_back(entry.path().filename().string(), AnsiToUtf16(bytes));
  }

  // Values around the 2047-character cut, bare and quoted.
  std::u16string longText = u"[Long]\r\n";
  for (size_t n : {2045, 2046, 2047, 2048, 2049, 3000}) {
    std::u16string body;
    for (size_t i = 0; i < n; ++i) body.push_back(char16_t(u'a' + i % 26));
    longText += u"bare" + IntToText(int64_t(n)) + u"=" + body + u"\r\n";
    longText += u"dq" + IntToText(int64_t(n)) + u"=\"" + body + u"\"\r\n";
    longText += u"sq" + IntToText(int64_t(n)) + u"='" + body.substr(0, n - 1) + u"'\r\n";
  }
  texts.emplace_back("long.ini", longText);

  // Line ends of every kind, ^Z and a last line without an end.
  texts.emplace_back("lineends.ini",
                     u"[Ends]\ra=cr\nb=lf\r\nc=crlf\r\r\nd=crcrlf\n\n\re=mixed\x1a\r\n"
                     u"\x0b\x0c f = vt ff \x0b\r\n[Tail]\r\nlast=no newline");

  // Characters outside the ANSI code page and blanks the functions do not trim.
  texts.emplace_back("unicode.ini",
                     u"[\u4E2D\u6587]\r\n\u952E=\u503C\r\n\u00A0nbsp\u00A0=\u00A0kept\u00A0\r\n"
                     u"[\u0410\u0411]\r\n\u0436=\"\u0416\"\r\n");

  for (const auto& [name, text] : texts) {
    for (const char* encoding : {"ansi", "utf8bom", "utf16le", "utf16be"}) {
      // The ANSI code page cannot hold the Unicode sample.
      if (name == "unicode.ini" && std::string(encoding) == "ansi") continue;
      corpus.push_back({name + "." + encoding, EncodeProfileText(text, encoding)});
    }
  }
  // Raw bytes the encodings above do not produce.
  corpus.push_back({"empty.ini", ""});
  corpus.push_back({"bom-only.ini", "\xFF\xFE"});
  corpus.push_back({"nul.ini", std::string("[Nul]\r\na=before\0after\r\nb\0c=d\r\n", 30), false});
  // Wine reads past the end for the odd last byte; we drop it.
  corpus.push_back({"odd-utf16.ini", EncodeProfileText(u"[Odd]\r\nk=v", "utf16le") + "x", false});
  return corpus;
}

// Every key-like text of a file: what precedes '=' on each line, the whole line when it has none.
inline std::vector<std::u16string> ProbeKeys(const std::u16string& text) {
  std::vector<std::u16string> keys;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(pos, end - pos);
    size_t eq = line.find(u'=');
    std::u16string key = Trim(eq == std::u16string::npos ? line : line.substr(0, eq));
    if (!key.empty() && key.find(u'\0') == std::u16string::npos) {
      keys.push_back(key);
      keys.push_back(UpperAscii(key));
      keys.push_back(u"  " + LowerAscii(key) + u" ");
    }
    pos = end + 1;
  }
  keys.push_back(u"NotThere");
  return keys;
}
