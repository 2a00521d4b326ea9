/*
 * Builds the command line from the process: CommandLineToArgvW splits it, argv[0] (the program
 * name) is skipped, and the array is freed with LocalFree.
 */
#include "app/StartCommandLine.h"
#include "platform/Win32.h"

#include <shellapi.h>

TStartCommandLine TStartCommandLine::OfProcess() {
  TextList params;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv) {
    for (int i = 1; i < count; i++) params.push_back(U16(argv[i]));
    LocalFree(argv);
  }
  return TStartCommandLine(std::move(params));
}
