// Natively there is no Windows version to report.
#include "sys/WindowsVersion.h"

bool GetWindowsTypeEx(TWindowsTypeEx&) { return false; }

bool IsWow64() { return false; }
