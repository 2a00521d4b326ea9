// Real child processes: tests/helpers/childproc.exe beside the test program reports how it was started.
#include "support/TestSupport.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"
#include "sys/Process.h"
#include "sys/ChildProcess.h"

namespace {

// Each test gets its own scratch folder; Out gives report paths inside it, report.txt by default.
class ProcessTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::u16string Out(const char16_t* name = u"report.txt") { return dir.Text() + name; }
};

TEST_F(ProcessTest, StartProcessTakesRelativeNamesFromTheProgramFolderAndWaits) {
  // The child sleeps before it writes: the report is there on return only if StartProcess waited.
  std::u16string params = JoinArguments({u"--sleep", u"300", u"--out", Out(), u"two words", u"q\"uote\\"});
  // The child sleeps for 300 ms before it writes, so a report present right after this call shows
  // that StartProcess waited.
  ASSERT_TRUE(StartProcess(u"childproc.exe", params, false, kInfiniteWait, true));
  ChildReport report = ReadChildReport(Out());
  ASSERT_FALSE(report.empty()) << "returned before the child ended";
  EXPECT_TRUE(SameText(report["arg0"], ExeFolder() + u"childproc.exe")) << Utf16ToUtf8(report["arg0"]);
  EXPECT_TRUE(SameText(IncludeBackslash(report["cwd"]), ExeFolder())) << Utf16ToUtf8(report["cwd"]);
  // 7 is the program plus the six parameters, so arg5 and arg6 are the last two, checked here to
  // arrive whole.
  EXPECT_EQ(report["argc"], u"7");
  EXPECT_EQ(report["arg5"], u"two words");
  EXPECT_EQ(report["arg6"], u"q\"uote\\");
  EXPECT_EQ(report["show"], u"none");
}

TEST_F(ProcessTest, HiddenStartAndAbsoluteProgramPath) {
  ASSERT_TRUE(RunAndWait(ChildProgram(), JoinArguments({u"--out", Out()}), true, kInfiniteWait));
  ChildReport report = ReadChildReport(Out());
  // With hidden set, the child sees show mode 0.
  EXPECT_EQ(report["show"], IntToText(0)) << "SW_HIDE";
  EXPECT_TRUE(SameText(report["arg0"], ChildProgram()));
}

TEST_F(ProcessTest, WaitEndsAtTheTimeOut) {
  // The child cannot end before the release file exists, which is made only after StartProcess returned.
  std::u16string release = Out(u"release");
  // The 200 ms wait ends before the child can finish, because the release file does not exist yet.
  ASSERT_TRUE(StartProcess(u"childproc.exe", JoinArguments({u"--wait-for", release, u"--out", Out()}), true, 200,
                           true));
  EXPECT_FALSE(PathExists(Out()));
  CreatePlaceholderFile(release);
  // Once released, the child writes its report, which is polled for because StartProcess has
  // already returned.
  EXPECT_FALSE(AwaitChildReport(Out()).empty());
}

TEST_F(ProcessTest, NoProgramNameMeansTheWholeCommandLine) {
  // With no program name the line itself names the program, quoted in case its path holds spaces.
  std::u16string line = QuoteArgument(ChildProgram()) + u" " + JoinArguments({u"--out", Out(), u"x"});
  bool started = StartProcess(u"", line, true, kInfiniteWait, true);
  ASSERT_TRUE(started) << "system error " << GetLastError() << " for " << Utf16ToUtf8(line);
  ChildReport report = ReadChildReport(Out());
  // 4 counts the program, "--out", the report path and "x".
  EXPECT_EQ(report["argc"], u"4");
  EXPECT_EQ(report["arg3"], u"x");
}

TEST_F(ProcessTest, MissingProgramReportsFalse) {
  EXPECT_FALSE(StartProcess(u"no-such-program.exe", u"", true, kInfiniteWait, true));
  EXPECT_FALSE(RunProgram(u"no-such-program.exe", u"", u"", true, true, kInfiniteWait));
  // An empty program name with an empty command line also gives false.
  EXPECT_FALSE(RunProgram(u"", u"", u"", true, true, kInfiniteWait));
}

TEST_F(ProcessTest, RunProgramPassesTheCommandLineUnchangedAndTheWorkingFolder) {
  // The command line is not prefixed with the program: its first word is whatever the caller wrote.
  std::u16string line = u"first-word " + JoinArguments({u"--out", Out(), u"a b"});
  ASSERT_TRUE(RunProgram(u"childproc.exe", line, u"", true, true, kInfiniteWait));
  ChildReport report = ReadChildReport(Out());
  EXPECT_EQ(report["cmdline"], line);
  // The child sees the caller's first word as its program name, not the real program path.
  EXPECT_EQ(report["arg0"], u"first-word");
  EXPECT_TRUE(SameText(IncludeBackslash(report["cwd"]), ExeFolder()));

  std::u16string out2 = Out(u"second.txt");
  // Here a working folder is given, so the child's current folder is the scratch folder instead of
  // the program folder.
  ASSERT_TRUE(RunProgram(u"childproc.exe", u"x " + JoinArguments({u"--out", out2}), dir.Text(), false, true,
                         kInfiniteWait));
  EXPECT_TRUE(SameText(IncludeBackslash(ReadChildReport(out2)["cwd"]), dir.Text()));
}

TEST_F(ProcessTest, RunElevatedKeepsEachParameterWhole) {
  // Under Wine "runas" starts the program directly; the shell does not wait, so the report is awaited.
  TextList args = {u"--out", Out(), u"runas", u"C:\\Program Files\\x y\\", u"say \"hi\""};
  RunElevated(nullptr, ChildProgram(), JoinArguments(args));
  ChildReport report = AwaitChildReport(Out());
  // The five parameters plus the program name; the loop then checks that each parameter arrives as
  // arg1 to arg5.
  ASSERT_EQ(report["argc"], u"6");
  for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(report["arg" + std::to_string(i + 1)], args[i]);
}

TEST_F(ProcessTest, RunElevatedRaisesTheSystemError) {
  try {
    RunElevated(nullptr, dir.Text() + u"missing.exe", u"");
    FAIL() << "no error raised";
  } catch (const OSError& e) {
    // A missing program gives an OSError carrying the system code 2 and a non-empty message.
    EXPECT_EQ(e.Code(), 2u);  // ERROR_FILE_NOT_FOUND
    EXPECT_FALSE(e.Message().empty());
  }
}

TEST_F(ProcessTest, FirstInstanceIsSeenByAnotherProcess) {
  std::u16string name = u"Global\\QuellonTest_" + UniqueToken();
  ASSERT_TRUE(FirstInstance(name));
  ASSERT_TRUE(StartProcess(u"childproc.exe", JoinArguments({u"--mutex", name, u"--out", Out()}), true,
                           kInfiniteWait, true));
  // The child cannot claim the name that this process holds, so it reports "0"; the name with an
  // added x is free, so it reports "1".
  EXPECT_EQ(ReadChildReport(Out())["first"], u"0");
  std::u16string other = Out(u"other.txt");
  ASSERT_TRUE(StartProcess(u"childproc.exe", JoinArguments({u"--mutex", name + u"x", u"--out", other}), true,
                           kInfiniteWait, true));
  EXPECT_EQ(ReadChildReport(other)["first"], u"1");
}

TEST(SystemInfo, OSMajorVersionUnderWine) { EXPECT_EQ(OSMajorVersion(), 6); }

}  // namespace
