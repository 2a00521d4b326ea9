#include "app/cli/CliArgs.h"
#include "app/cli/CliCommands.h"
int CmdScan(const CliWords&) { return UsageError(u"scan: not built yet"); }
int CmdCure(const CliWords&) { return UsageError(u"cure: not built yet"); }
