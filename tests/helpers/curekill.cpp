// A cure run in a process of its own, for the crash test: cures the values v0..v(n-1) of
// HKEY_CURRENT_USER\<key>, one item each, with the machine's services (so QUELLON_CURE_KILL_AFTER is
// honoured) but a manual clock, so the run does not take twelve seconds.
//   curekill.exe <key path> <value count> <backup folder>
// Exits 0 when the run ended normally, 2 on bad arguments, 3 when the cure could not start.
#include <cstdlib>

#include "cure/ZovCure.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "sys/Text.h"
#include "platform/Win32.h"
// after windows.h
#include <shellapi.h>

int wmain() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 4) return 2;
  std::u16string key = U16(argv[1]);
  int count = _wtoi(argv[2]);
  std::u16string backup = U16(argv[3]);
  QueueDispatcher ui;
  ManualClock clock;
  TZovCureServices services = DefaultCureServices(ui);
  services.Timing = &clock;
  TZovCure cure(services);
  cure.SetBackupPath(backup);
  for (int i = 0; i < count; ++i) {
    TZovScanedItem item;
    item.LocationStyle = lsRegistry;
    item.ScanedRoot = u"HKEY_CURRENT_USER";
    item.ScanedPath = key;
    item.ScanedSection = u"v" + IntToText(i);
    item.ValueCheck = true;
    item.Checked = true;
    cure.AddMatchedItem(item);
  }
  if (!cure.StartCure()) return 3;
  ui.RunUntil([&] { return !cure.IsRunning(); });
  return 0;
}
