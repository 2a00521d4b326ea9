// Natively there is nothing to start: the programs are Windows programs.
#include "cure/CurePrograms.h"

namespace {
class NoPrograms final : public ProgramStarter {
 public:
  bool RunProgram(const std::u16string&, const std::u16string&, const std::u16string&) override { return false; }
  bool RunElevated(const std::u16string&, const std::u16string&) override { return false; }
  int OSMajorVersion() override { return 0; }
};
}  // namespace

ProgramStarter& SystemProgramStarter() {
  static NoPrograms programs;
  return programs;
}
