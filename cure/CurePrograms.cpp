/*
 * Binds ProgramStarter to the helpers of sys/Process.h. SystemProgramStarter returns one static
 * instance.
 */
#include "cure/CurePrograms.h"

#include "sys/Process.h"

namespace {

// The process helpers of sys/Process.h; natively they start nothing.
class SystemPrograms final : public ProgramStarter {
 public:
  bool RunProgram(const std::u16string& program, const std::u16string& commandLine,
                  const std::u16string& folder) override {
    return ::RunProgram(program, commandLine, folder, false, false, 0);
  }
  bool RunElevated(const std::u16string& program, const std::u16string& parameters) override {
    // Any std::exception from the helper, a declined elevation included, becomes false.
    try {
      ::RunElevated(nullptr, program, parameters);
      return true;
    } catch (const std::exception&) {
      return false;  // declined or refused
    }
  }
  int OSMajorVersion() override { return ::OSMajorVersion(); }
};

}  // namespace

ProgramStarter& SystemProgramStarter() {
  static SystemPrograms programs;
  return programs;
}
