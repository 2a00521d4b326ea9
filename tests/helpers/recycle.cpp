// Test helper: moves the named files to the Recycle Bin as Explorer's delete does, then prints the number of
// items in the bin as "items=N". With no file named it only prints the count.
// Exit code 0 when every file was moved and the bin could be queried, 1 otherwise.

#include <cstdio>
#include <string>

#include "platform/Win32.h"
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

int wmain(int argc, wchar_t** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::wstring from = argv[i];
    from.push_back(L'\0');  // the list ends with two NULs
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    if (SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted) {
      std::fwprintf(stderr, L"cannot recycle %ls\n", argv[i]);
      status = 1;
    }
  }
  SHQUERYRBINFO info{};
  info.cbSize = sizeof(info);
  if (FAILED(SHQueryRecycleBinW(nullptr, &info))) {
    std::fwprintf(stderr, L"cannot query the Recycle Bin\n");
    return 1;
  }
  std::printf("items=%lld\n", static_cast<long long>(info.i64NumItems));
  return status;
}
