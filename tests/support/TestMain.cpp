#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/Win32.h"
#include <objbase.h>
#endif

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Keep a crashing test from opening Wine's debugger dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
#else
int main(int argc, char** argv) {
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
