// Path routines shared by the rules, against a real folder tree (see RuleWorld.h).
#include "engine/RulePaths.h"
#include "tests/engine/RuleWorld.h"

namespace {

// The fixture builds a small tree. folder.exe is a folder, so the tests can check that a folder is
// not taken for a file.
class RulePathsTest : public testing::Test {
 protected:
  MemoryRegistry reg;
  RuleWorld world{reg};
  void SetUp() override {
    world.File(u"Program Files\\App\\app.exe");
    world.File(u"Windows\\notepad.exe");
    world.File(u"cwd\\lib.dll");
    world.Folder(u"Windows\\folder.exe");
#ifdef _WIN32
    // Relative names are taken against the process's current folder.
    saved_ = std::filesystem::current_path();
    // Moves the process into "cwd" so that relative program names resolve there. TearDown moves it
    // back.
    std::filesystem::current_path(world.Real(u"cwd"));
#endif
  }
#ifdef _WIN32
  void TearDown() override { std::filesystem::current_path(saved_); }
  std::filesystem::path saved_;
#endif
};

TEST_F(RulePathsTest, ExpandLeadingVariableExpandsOnlyTheFirstVariable) {
  MapEnvironment env{{u"SystemRoot", u"C:\\Windows"}, {u"X", u"x"}};
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  for (const Case& c : {
           // Only the first %name% pair is expanded; the text before the first "%" is dropped. An
           // unknown name expands to nothing. A text with a single "%" is left unchanged. An empty
           // name, as in "%%", gives an empty result.
           Case{u"%SystemRoot%\\system32\\a.sys", u"C:\\Windows\\system32\\a.sys"},
           Case{u"%systemroot%", u"C:\\Windows"},
           Case{u"pre%X%mid%X%post", u"xmid"},  // text before the first "%" and after the third is dropped
           Case{u"%missing%\\a", u"\\a"},
           Case{u"50% off", u"50% off"},
           Case{u"", u""},
           Case{u"%%", u""},
           Case{u"%%%", u""},
       }) {
    EXPECT_EQ(ExpandLeadingVariable(c.in, env), c.out) << Utf16ToUtf8(c.in);
  }
}

TEST_F(RulePathsTest, CommandFileExistsTestsTheProgramOfACommand) {
  const std::u16string B = world.Base();
  const std::u16string UB = UpperText(B);
  struct Case {
    std::u16string command;
    bool exists;
    std::u16string path;
  };
  // The program is the quoted part, or the text before ",icon", or the first argument of rundll32.
  // The result path is upper-cased before %SystemRoot% is expanded, so the expanded base keeps its
  // case. An unquoted path followed by arguments is tested as a whole and fails.
  for (const Case& c : std::vector<Case>{
           {u"\"" + B + u"Program Files\\App\\app.exe\" /arg", true, UB + u"PROGRAM FILES\\APP\\APP.EXE"},
           {B + u"Program Files\\App\\app.exe,0", true, UB + u"PROGRAM FILES\\APP\\APP.EXE"},
           {u"rundll32.exe lib.dll,Entry 1", true, u"LIB.DLL"},  // against the current folder
           {u"RunDll32 lib.dll,Entry", true, u"LIB.DLL"},
           {u"rundll32.exe gone.dll,Entry", false, u"GONE.DLL"},
           {B + u"Program Files\\App\\app.exe -c " + B + u"x", false, UB + u"PROGRAM FILES\\APP\\APP.EXE -C " + UB + u"X"},
           {u"%SystemRoot%\\notepad.exe -x", true, B + u"Windows\\NOTEPAD.EXE"},
           {u"%SystemRoot%\\folder.exe", false, B + u"Windows\\FOLDER.EXE"},  // a folder is no file
           {u"  " + B + u"Windows\\notepad.exe  ", true, UB + u"WINDOWS\\NOTEPAD.EXE"},
           {u"", false, u""},
           {u"\"\"", false, u""},
       }) {
    // Starts with a marker text, so the cases check that the path is written on every outcome,
    // including empty commands.
    std::u16string path = u"unset";
    EXPECT_EQ(CommandFileExists(c.command, path, world.Files(), world.Env()), c.exists) << Utf16ToUtf8(c.command);
    EXPECT_EQ(path, c.path) << Utf16ToUtf8(c.command);
  }
}

TEST_F(RulePathsTest, FolderOfPathExistsLooksAtTheFolderPart) {
  const std::u16string B = world.Base();
  // The quotes are stripped and the folder of setup.exe is tested, even though setup.exe itself
  // does not exist.
  EXPECT_TRUE(FolderOfPathExists(u"\"" + B + u"Program Files\\App\\setup.exe\"", world.Files()));
  EXPECT_TRUE(FolderOfPathExists(B + u"Program Files\\App\\", world.Files()));
  EXPECT_FALSE(FolderOfPathExists(B + u"Program Files\\Gone\\setup.exe", world.Files()));
  // The folder part here is app.exe, which is a file.
  EXPECT_FALSE(FolderOfPathExists(B + u"Program Files\\App\\app.exe\\x", world.Files()));  // a file
  // A bare name has no folder part, so the result is false.
  EXPECT_FALSE(FolderOfPathExists(u"setup.exe", world.Files()));
  EXPECT_FALSE(FolderOfPathExists(u"", world.Files()));
}

TEST(CommaText, SplitsAtCommasAndBlanksWithQuotes) {
  struct Case {
    const char16_t* in;
    TextList out;
  };
  // Commas and blanks both separate items. An empty item between commas or after a trailing comma
  // is kept. Inside quotes, doubled quotes give one quote. An unclosed quote runs to the end. A
  // quote in the middle of an item is kept as a plain character.
  for (const Case& c : std::vector<Case>{
           {u"", {}},
           {u"   ", {}},
           {u"a,b", {u"a", u"b"}},
           {u"a b\tc", {u"a", u"b", u"c"}},
           {u" a , b ", {u"a", u"b"}},
           {u"a,,b", {u"a", u"", u"b"}},
           {u"a,", {u"a", u""}},
           {u"\"x y,z\",w", {u"x y,z", u"w"}},
           {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
           {u"\"open", {u"open"}},
           {u"a\"b c", {u"a\"b", u"c"}},
       }) {
    EXPECT_EQ(ParseCommaText(c.in), c.out) << Utf16ToUtf8(c.in);
  }
}

}  // namespace
