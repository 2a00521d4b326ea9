// Rule strings, exception lists and commands from the topic database must never crash the rule processor,
// and the parsed pieces must describe their input.
#include <cstdint>
#include <cstdlib>

#include "engine/RulePaths.h"
#include "engine/ZovRule.h"
#include "platform/MemoryRegistry.h"
#include "sys/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Three texts separated by NUL bytes: the rule string, the exception list, a command.
  std::u16string all = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::u16string parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? all.find(u'\0', start) : std::u16string::npos;
    parts[i] = all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  const std::u16string& rule = parts[0];
  const std::u16string& except = parts[1];
  const std::u16string& command = parts[2];

  static MemoryRegistry reg;
  static auto fs = CreatePosixFileSystem("/nonexistent-quellon-fuzz", "/nonexistent-quellon-fuzz");
  static MapEnvironment env{{u"SystemRoot", u"C:\\Windows"}, {u"Empty", u""}};
  TRuleContext ctx{reg, *fs, env, [](std::u16string_view) { return std::optional<std::u16string>(u""); }};

  for (TLocationStyle loc : {lsRegistry, lsDisk, lsRegistryItem}) {
    TZovRuleProcessor p(rule, u"", loc, u"HKEY_CURRENT_USER", command, command, command, {command}, tsUncured, except,
                        ctx);
    TZovResultItem result;
    p.DoSearch(result);
    // The elements joined with commas give the rule string back.
    std::u16string joined;
    for (size_t i = 0; i < p.RuleParams().size(); ++i) joined += (i ? u"," : u"") + p.RuleParams()[i];
    if (joined != rule) abort();
    if (result.MatchFlag && p.RuleStyle() != rsJunkFile) abort();
  }

  TextList pieces = ParseCommaText(except);
  for (const auto& piece : pieces)
    if (piece.size() > except.size()) abort();

  std::u16string path;
  CommandFileExists(command, path, *fs, env);
  if (path.find(u'"') != std::u16string::npos || path != Trim(path)) abort();
  if (command.find(u'%') == std::u16string::npos && ExpandLeadingVariable(command, env) != command) abort();
  return 0;
}
