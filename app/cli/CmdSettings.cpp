// quellon-cli settings get KEY / settings set KEY VALUE: the layered value of a setting, and writing one
// to the user file, through the same store the windowed program opens.
#include "app/TarnSettings.h"
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"

int CmdSettings(CliArgs& args) {
  const auto& p = args;
  if (p.size() == 2 && p[0] == u"get") {
    WriteOut(GlobalSettings().GetSettingString(p[1]) + u"\n");
    return kExitOk;
  }
  if (p.size() == 3 && p[0] == u"set") {
    if (p[1].empty()) return UsageError(u"settings", u"the key is empty");
    GlobalSettings().SetSettingstring(p[1], p[2]);
    return kExitOk;
  }
  return UsageError(u"settings", u"expected get KEY or set KEY VALUE");
}
