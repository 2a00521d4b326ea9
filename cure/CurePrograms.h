#pragma once
// Starting other programs from the cure and the restore center, behind an interface so that tests can see
// what would be started. SystemProgramStarter() uses the helpers of sys/Process.h.
#include <string>
#include <string_view>

#include "sys/Process.h"  // QuoteArgument

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts `program` visibly with `commandLine` (the whole line, program part included; empty = just the
  // program) in `folder` (empty = the program's folder), without waiting. True when it started.
  virtual bool RunProgram(const std::u16string& program, const std::u16string& commandLine,
                          const std::u16string& folder) = 0;
  // Starts `program` with `parameters` through the "runas" verb, without a parent window. False when it did
  // not start (declined elevation included).
  virtual bool RunElevated(const std::u16string& program, const std::u16string& parameters) = 0;
  virtual int OSMajorVersion() = 0;
};

ProgramStarter& SystemProgramStarter();
