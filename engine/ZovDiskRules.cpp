// Disk rules: junk files and broken shortcuts. (The sweep entry needs no check: every place is a problem.)
#include "engine/RulePaths.h"
#include "engine/ZovRule.h"
#include "sys/PathUtils.h"
#include "sys/Text.h"

namespace {
// From the last "." on, dot included; empty without a ".".
std::u16string Extension(std::u16string_view name) {
  size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(dot));
}
}  // namespace

bool TZovRuleProcessor::CheckJunkFile(TZovResultItem& Ret) {
  // The name first: it needs no disk access, and most entries fail here.
  std::u16string ext = Extension(FName);
  bool listed = false;
  for (size_t i = 1; i < FRuleParams.size() && !listed; ++i)
    listed = SameText(FRuleParams[i], ext) || FRuleParams[i] == u".*";
  if (!listed) return false;
  if (!FExceptOptions.empty()) {
    std::u16string upper = UpperText(FName);
    for (const auto& except : FExceptOptions)
      if (except == upper) return false;
  }

  std::optional<FileEntry> entry = FListed ? FListed : FContext.Files.Entry(JoinPath(FRoot, FName));
  if (entry && entry->IsFolder()) return false;  // folders are never junk
  // Never through a link: neither a link itself nor anything in a folder reached through one is junk,
  // since deleting there could reach outside the folder being cleaned.
  if (entry && entry->IsReparsePoint()) return false;
  if (FListedFolderIsLink ? *FListedFolderIsLink : FolderIsLink(FRoot, FContext.Files)) return false;

  Ret.Reason = frJunkFile;
  Ret.Msg = Element0();
  Ret.MatchFlag = true;
  return true;
}

bool TZovRuleProcessor::CheckShortcuts(TZovResultItem& Ret) {
  std::u16string file = JoinPath(FPath, FName);
  if (!SameText(Extension(FileNamePart(file)), u".lnk")) return false;
  if (!FContext.Files.FileExists(file)) return false;
  if (!FContext.ResolveShortcut) return false;
  std::optional<std::u16string> target = FContext.ResolveShortcut(file);
  if (!target) return false;  // shortcuts cannot be read here at all: say nothing about them
  std::u16string path;
  if (CommandFileExists(*target, path, FContext.Files, FContext.Env)) return false;
  Ret.Msg = u"Shortfile [" + path + u"] is not correct";
  Ret.Reason = frShortcutLinkError;
  return true;
}
