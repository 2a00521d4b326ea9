// Command-line quoting must hold for any text: a quoted argument and a browser address each come back
// from the system's command-line rules as exactly one argument. The other text helpers must not crash.
#include <cstdint>
#include <cstdlib>

#include "sys/Json.h"
#include "sys/Process.h"
#include "sys/Rect.h"
#include "sys/Shell.h"
#include "sys/TextUtils.h"

namespace {

// CommandLineToArgvW's rules for the arguments after the program name.
TextList ParseCommandLine(std::u16string_view s) {
  TextList out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (i >= s.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < s.size()) {
      char16_t c = s[i];
      if ((c == u' ' || c == u'\t') && !quoted) break;
      if (c == u'\\') {
        size_t n = 0;
        while (i < s.size() && s[i] == u'\\') ++n, ++i;
        if (i < s.size() && s[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2) arg += u'"', ++i;
        } else {
          arg.append(n, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
          arg += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    out.push_back(arg);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = char16_t(data[i] | (data[i + 1] << 8));

  // Arguments split at NUL units: quoted and joined, they parse back unchanged.
  TextList args;
  SplitText(text, std::u16string(1, u'\0'), args);
  if (!args.empty() && ParseCommandLine(JoinArguments(args)) != args) abort();

  // The address is one argument, equal to itself with quotes written as %22.
  bool control = false;
  std::u16string expected;
  for (char16_t c : text) {
    control = control || c < 0x20 || c == 0x7F;
    if (c == u'"')
      expected += u"%22";
    else
      expected += c;
  }
  for (const char16_t* command : {u"b.exe %1", u"b.exe \"%1\"", u"b.exe", u"b.exe -url=%1 --"}) {
    std::optional<std::u16string> line = BrowserCommandLine(command, text);
    if (line.has_value() == control) abort();
    if (!line) continue;
    TextList parsed = ParseCommandLine(*line);
    std::u16string want = std::u16string(command).find(u"-url=") != std::u16string::npos ? u"-url=" + expected
                                                                                             : expected;
    if (parsed.size() < 2 || parsed[1] != want) abort();
  }

  // No crashes, and a few invariants.
  TextList lines;
  ParseQuery(text, lines, true);
  ParseQuery(text, lines, false);
  (void)FormatPlaceholders(text, {u"a", u"{1}", text});
  (void)VersionToInt(text);
  TRect rect;
  TextToRect(text, rect);
  std::string json = JsonQuote(text);
  for (unsigned char c : json) {
    if (c < 0x20) abort();
  }
  (void)FitRect(TSize{int(size), int(text.size())}, rect);
  return 0;
}
