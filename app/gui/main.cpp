// quellon.exe: binds the System Restore library, then starts (or hands over to) the application.
#include "app/TarnStartUp.h"
#include "app/gui/StandInMainWindow.h"
#include "cure/sysrestore.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  SrBindResult bound = BindSystemRestore();
  if (bound != SrBindResult::Bound) {
    std::wstring text = WStr(SrBindFailureText(bound));
    MessageBoxW(nullptr, text.c_str(), L"Quellon", MB_OK | MB_ICONWARNING);
    return 1;
  }
  return TarnRunProgram(StandInMainWindowClass());
}
