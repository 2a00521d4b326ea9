#pragma once
// Reading what tests/helpers/childproc.exe reports about how it was started (Windows builds only).
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/Win32.h"
#include "support/TestSupport.h"

using ChildReport = std::map<std::string, std::u16string>;

// name=value lines of the child's report; empty when there is no report.
inline ChildReport ReadChildReport(const std::u16string& path) {
  ChildReport report;
  std::ifstream file(WStr(path).c_str(), std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = Wtf8ToUtf16(line.substr(eq + 1));
  }
  return report;
}

// For children we cannot wait on: polls for the report (written whole by a rename), at most one minute.
// A report that cannot be read yet (Wine may refuse the open for a moment after the rename) is read again.
inline ChildReport AwaitChildReport(const std::u16string& path) {
  ChildReport report;
  for (int i = 0; i < 6000; ++i, Sleep(10)) {
    if (GetFileAttributesW(WStr(path).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    report = ReadChildReport(path);
    if (!report.empty()) break;
  }
  return report;
}

inline std::u16string ChildProgram() { return U16((TestProgramDir() / "childproc.exe").wstring()); }
