/*
 * Tests the language tables: the .lan line format and file encodings, the data object that lays a
 * current table over a default one, and clients that move texts between registered window
 * properties and the tables. A fake window binds each property to a string field through getter
 * and setter lambdas. Tests read its fields to see what was applied and query the data object to
 * see what was collected.
 */
#include <gtest/gtest.h>

#include "app/TarnBuiltInTable.h"
#include "app/TarnFiles.h"
#include "app/TarnMultiLang.h"
#include "app/TextFile.h"
#include "support/TestSupport.h"

namespace {

std::u16string Get(TTarnMultiLangLan& table, std::u16string_view section, std::u16string_view name) {
  std::u16string value = u"<none>";
  table.GetProp(section, u"", name, value);
  return value;
}

TEST(TarnMultiLangLan, LineFormatAndTokens) {
  TTarnMultiLangLan table;
  // Lines before the first section are ignored; section names are trimmed and matched without
  // case; lines starting with ; and lines without = are skipped; names and values are trimmed;
  // <SP> becomes a space and <br> a CRLF in either case. \n and \r end lines as well, a repeated
  // name keeps its first value, and entries after a second header for the same section are not
  // found.
  table.LoadFromString(
      u"Before=ignored\r\n"
      u"[ TfrmMain ]\r\n"
      u"; Comment=1\r\n"
      u"\r\n"
      u"  lblA.Caption  =  word  \r\n"
      u"lblB.Caption=<SP><sp>word<SP>\r\n"
      u"lblC.Caption=one<br>two<BR>\r\n"
      u"no equals sign\r\n"
      u"Dup.Caption=first\n"
      u"DUP.caption=second\r"
      u"lblEmpty.Caption=\r\n"
      u"[tfrmmain]\r\n"
      u"Later.Caption=x\r\n");
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"lblA.Caption", u"word"},        {u"lblB.Caption", u"  word "},
      {u"LBLC.CAPTION", u"one\r\ntwo\r\n"}, {u"dup.Caption", u"first"},
      {u"lblEmpty.Caption", u""},        {u"Before", u"<none>"},
      {u"; Comment", u"<none>"},         {u"Later.Caption", u"<none>"},
      {u"no equals sign", u"<none>"},
  };
  for (auto [name, expected] : cases) EXPECT_EQ(Get(table, u"TFRMMAIN", name), expected) << Utf16ToUtf8(name);
  std::u16string value = u"kept";
  // With a component name the key is component, dot, property, here lblA.Caption; a failed lookup
  // returns false and leaves value unchanged.
  EXPECT_TRUE(table.GetProp(u"TfrmMain", u"lblA", u"Caption", value));
  EXPECT_EQ(value, u"word");
  value = u"kept";
  EXPECT_FALSE(table.GetProp(u"TfrmOther", u"lblA", u"Caption", value));
  EXPECT_EQ(value, u"kept");
}

TEST(TarnMultiLangLan, SetPropEncodesLineBreaksAndRegeneratesText) {
  TTarnMultiLangLan table;
  table.LoadFromString(u"; translator's note\r\n[TfrmHome]\r\ntlMaintain.Lines=a\r\n");
  // Every line-break style is stored as <BR> and read back as CRLF; a new section is appended at
  // the end, and the regenerated text drops the comment line.
  table.SetProp(u"TfrmHome", u"tlMaintain", u"Lines", u"one\r\ntwo\rthree\nfour");
  table.SetProp(u"TfrmNew", u"", u"Caption", u"x");
  EXPECT_EQ(table.ToString(), u"[TfrmHome]\r\ntlMaintain.Lines=one<BR>two<BR>three<BR>four\r\n[TfrmNew]\r\nCaption=x\r\n");
  EXPECT_EQ(Get(table, u"TfrmHome", u"tlMaintain.Lines"), u"one\r\ntwo\r\nthree\r\nfour");
}

TEST(TarnMultiLangLan, SortAndClearKeepSharedSections) {
  TTarnMultiLangLan table;
  table.LoadFromString(
      u"[TfrmMain]\r\nb=2\r\nA=1\r\n[appres]\r\nZ=1\r\nState.Ready=R\r\n[Empty]\r\n[Info]\r\nVersion=1\r\nLanguage=L\r\n");
  // Info comes first, then AppRes written with that casing, then form sections; names inside
  // AppRes and forms are ordered without case, A before b, while Info keeps its order and the
  // empty section is dropped.
  table.SortData();
  EXPECT_EQ(table.ToString(),
            u"[Info]\r\nVersion=1\r\nLanguage=L\r\n[AppRes]\r\nState.Ready=R\r\nZ=1\r\n[TfrmMain]\r\nA=1\r\nb=2\r\n");

  TTarnMultiLangLan other;
  other.LoadFromString(u"[info]\r\na=1\r\n[basicres]\r\nb=1\r\n[skinres]\r\nc=1\r\n[libres]\r\nd=1\r\n[appres]\r\ne=1\r\n"
                       u"[TfrmMain]\r\nf=1\r\n[TfrmHome]\r\ng=1\r\n");
  // Clearing all forms keeps the info, basicres, skinres, libres and appres sections as written;
  // ClearForm then removes one section named without regard to case.
  other.ClearAllForm();
  EXPECT_EQ(other.ToString(),
            u"[info]\r\na=1\r\n[basicres]\r\nb=1\r\n[skinres]\r\nc=1\r\n[libres]\r\nd=1\r\n[appres]\r\ne=1\r\n");
  other.ClearForm(u"SKINRES");
  EXPECT_EQ(Get(other, u"skinres", u"c"), u"<none>");
}

TEST(TarnMultiLangLan, FilesInEveryEncodingAndMissingFile) {
  ScratchDir dir;
  for (auto encoding : {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    std::u16string path = dir.Text() + u"l" + IntToText(int(encoding)) + u".lan";
    // ANSI gets a Latin word; the other encodings get Chinese text that ANSI cannot hold.
    std::u16string word = encoding == TextEncoding::Ansi ? u"Caf\u00e9" : u"\u4e2d\u6587";
    tarnio::WriteFileBytes(path, EncodeTextBytes(u"[AppRes]\r\nAppName=" + word + u"\r\n", encoding));
    TTarnMultiLangLan table;
    table.LoadFromFile(path);
    EXPECT_EQ(Get(table, u"AppRes", u"AppName"), word);
    // Saving keeps every character: ANSI when it can, UTF-8 otherwise.
    table.SaveToFile(path);
    TTarnMultiLangLan again;
    again.LoadFromFile(path);
    EXPECT_EQ(Get(again, u"AppRes", u"AppName"), word);
  }
  TTarnMultiLangLan table;
  // A missing file throws std::system_error rather than giving an empty table.
  EXPECT_THROW(table.LoadFromFile(dir.Text() + u"missing.lan"), std::system_error);
}

TEST(TarnMultiLangData, CurrentFallsBackToDefaultWithAppNameReplaced) {
  TTarnMultiLangData data;
  data.SetDefaultData(BuiltInLanguageTable());
  data.SetCurrentData(BuiltInLanguageTable());
  EXPECT_EQ(data.AppName(), u"Quellon");

  // {AppName} in any case is replaced by the current AppName in every other text, but not in
  // AppName itself; names the current table lacks come from the default, and an empty current
  // value stays empty.
  data.SetCurrentData(u"[Info]\r\nLanguage=Deutsch\r\n[AppRes]\r\nAppName=Kwellon {APPNAME}\r\nState.Ready=Bereit\r\n"
                      u"Title.RegistryFix=\r\n[LibRes]\r\nUpdate.Connecting=Verbinde mit {appname}...\r\n");
  std::u16string value;
  ASSERT_TRUE(data.GetProp(u"AppRes", u"", u"AppName", value));
  EXPECT_EQ(value, u"Kwellon {APPNAME}");  // the name itself is not replaced
  ASSERT_TRUE(data.GetProp(u"LibRes", u"", u"Update.Connecting", value));
  EXPECT_EQ(value, u"Verbinde mit Kwellon {APPNAME}...");
  ASSERT_TRUE(data.GetProp(u"AppRes", u"", u"State.Ready", value));
  EXPECT_EQ(value, u"Bereit");
  ASSERT_TRUE(data.GetProp(u"AppRes", u"", u"Title.RegistryFix", value));
  EXPECT_EQ(value, u"");  // an empty translation empties the text
  ASSERT_TRUE(data.GetProp(u"appres", u"", u"Title.PrivacySweep", value));
  EXPECT_EQ(value, u"Privacy Sweep");  // from the built-in table
  ASSERT_TRUE(data.GetProp(u"LibRes", u"", u"TfrmTarnAboutForm.Caption", value));
  EXPECT_EQ(value, u"About Kwellon {APPNAME}");
  EXPECT_EQ(data.CurrentLanguage(), u"Deutsch");
  EXPECT_EQ(data.CurrentVersion(), u"1.0");  // from the default table
  EXPECT_FALSE(data.GetProp(u"AppRes", u"", u"No.Such", value));
}

TEST(TarnMultiLangData, SectionMergeKeepsWhatTheListHeld) {
  TTarnMultiLangData data;
  data.SetDefaultData(BuiltInLanguageTable());
  data.SetCurrentData(u"[SkinRes]\r\nMSG_BTN_OK=Jawohl\r\nMSG_BTN_NO=&Nein\r\nMSG_BTN_YES=\r\n");
  TextList list{u"MSG_BTN_OK=Okay"};
  // Names already in the list keep their value; the rest come from the current table, then the
  // default, and an empty current value takes the default's, here &Yes. 121 is the count after the
  // merge, and MSG_BTN_NO at index 1 shows current-table entries follow the one already held.
  data.GetSectionStrings(u"SkinRes", list);
  EXPECT_EQ(GetNameValue(list, u"MSG_BTN_OK"), u"Okay");
  EXPECT_EQ(GetNameValue(list, u"MSG_BTN_NO"), u"&Nein");
  EXPECT_EQ(GetNameValue(list, u"MSG_BTN_YES"), u"&Yes");  // empty current value: the default's
  EXPECT_EQ(GetNameValue(list, u"MSG_CAP_SHOWFLAG"), u"Do not display this message again");
  EXPECT_EQ(list.size(), 121u);
  EXPECT_EQ(IndexOfName(list, u"MSG_BTN_NO"), 1);  // current table first
}

TEST(TarnMultiLangData, BuiltInTableHoldsTheNamedTexts) {
  TTarnMultiLangLan table;
  table.LoadFromString(BuiltInLanguageTable());
  const std::tuple<const char16_t*, const char16_t*, const char16_t*> samples[] = {
      {u"AppRes", u"MSGBox.CureAfterScan", u"Do you want to cure these right now?"},
      {u"AppRes", u"Reason.frHistoryNMRU", u"Start menu 'Run' history"},
      {u"AppRes", u"Summary.MatchedFileSizeCount", u"Matched Junk Files Size"},
      {u"AppRes", u"Tips.SystemOptimization",
       u"The items above are detected as the obstruction of your system. Setup them to keep your system always at "
       u"the best performance. Uncheck the box if you do not want to set an item."},
      {u"LibRes", u"Update.NetError",
       u"Can't connect to {AppName} Update Server. There are several possible reasons: \r\nYour computer is not "
       u"connected to the internet. \r\n{AppName} Update Server is busy now. \r\n\r\nPlease try again later.\r\n"},
      {u"LibRes", u"TfrmTarnAboutForm.CopyRightLine3", u"{1} is tranlated by {2}"},
      {u"SkinRes", u"MSG_CAP_WARNING", u"Warning"},
  };
  for (auto [section, name, text] : samples) EXPECT_EQ(Get(table, section, name), text) << Utf16ToUtf8(name);
  EXPECT_GT(table.Data().size(), 190u);
  int reasons = 0;
  // StartsWithText gives a bool, counted as 1 for each line beginning with Reason.fr.
  for (auto& line : table.Data()) reasons += StartsWithText(line, u"Reason.fr");
  EXPECT_EQ(reasons, 22);
}

// A small window registered the way windows register their texts.
struct FakeWindow {
  // Declared before form, so the fields outlive the lambdas form holds references into.
  std::u16string caption = u"Designer caption", okCaption = u"OK", okHint = u"hint", memo = u"line",
                 column0 = u"Name", column2 = u"Data", edit1 = u"edit", actionButton = u"Scan", separator = u"-";
  TTranslatableForm form{u"TfrmTest"};
  FakeWindow() {
    // Returns a getter and a setter that refer to the given field.
    auto bind = [](std::u16string& field) {
      return std::make_pair([&field] { return field; }, [&field](const std::u16string& v) { field = v; });
    };
    auto [gc, sc] = bind(caption);
    form.Add(u"frmTest", u"TfrmTest").Text(u"Caption", gc, sc);
    auto [go, so] = bind(okCaption);
    auto [gh, sh] = bind(okHint);
    form.Add(u"btnOk", u"TButton").Text(u"Caption", go, so).Text(u"Hint", gh, sh);
    auto [gm, sm] = bind(memo);
    form.Add(u"tlMaintain", u"TMemo").Text(u"Lines", gm, sm, TPropKind::Strings);
    auto [g0, s0] = bind(column0);
    auto [g2, s2] = bind(column2);
    // Only columns 0 and 2 are registered, by index, so their names carry it in brackets, as in
    // lvResult.Columns[2].Caption.
    form.Add(u"lvResult", u"TListView").Item(u"Columns", 0, u"Caption", g0, s0).Item(u"Columns", 2, u"Caption", g2, s2);
    auto [ge, se] = bind(edit1);
    // Edit1 ends in a digit, btnScan has an action and miSep's caption is '-', each aimed at one
    // of the exclusion switches.
    form.Add(u"Edit1", u"TEdit").Text(u"Caption", ge, se);
    auto [ga, sa] = bind(actionButton);
    auto& withAction = form.Add(u"btnScan", u"TButton").Text(u"Caption", ga, sa);
    withAction.HasAction = true;
    auto [gs, ss] = bind(separator);
    form.Add(u"miSep", u"TMenuItem").Text(u"Caption", gs, ss);
  }
};

TEST(TarnMultiLang, ApplyReachesRegisteredPropertiesAndPartialFilesLeaveTheRest) {
  TTarnMultiLangData data;
  data.SetDefaultData(BuiltInLanguageTable());
  data.SetCurrentData(BuiltInLanguageTable());
  FakeWindow window;
  TTarnMultiLang client(window.form);
  int changes = 0;
  client.OnChangeLanguage = [&] { ++changes; };
  client.SetLanguageData(&data);
  client.Loaded();  // the built-in table has no section for this window: nothing changes
  EXPECT_EQ(window.caption, u"Designer caption");
  // OnChangeLanguage fires on Loaded even when no text changed.
  EXPECT_EQ(changes, 1);

  ScratchDir dir;
  std::u16string path = dir.Text() + u"Deutsch.lan";
  tarnio::WriteFileBytes(path, "[TfrmTest]\r\nfrmTest.Caption={AppName} Test\r\nbtnOk.Hint=\r\n"
                               "tlMaintain.Lines=eins<BR>zwei<BR>\r\nlvResult.Columns[2].Caption=Daten\r\n");
  data.LoadCurrentFromFile(path);  // re-applies every client
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(window.caption, u"Quellon Test");
  // Names the file lacks keep their values, an empty value empties the property, and a Strings
  // property gets CRLF lines.
  EXPECT_EQ(window.okCaption, u"OK");
  EXPECT_EQ(window.okHint, u"");
  EXPECT_EQ(window.memo, u"eins\r\nzwei\r\n");
  EXPECT_EQ(window.column0, u"Name");
  EXPECT_EQ(window.column2, u"Daten");
  EXPECT_EQ(client.Language(), u"English");  // the file has no Info section

  data.ClearCurrentAll();  // does not re-apply by itself
  EXPECT_EQ(window.column2, u"Daten");
  EXPECT_EQ(changes, 2);
}

TEST(TarnMultiLang, ClientsRegisterOnceAndLeave) {
  TTarnMultiLangData a, b;
  FakeWindow window;
  {
    TTarnMultiLang client(window.form);
    client.SetLanguageData(&a);
    client.Loaded();
    // Adding a client already registered by Loaded keeps one entry; switching data moves it from a
    // to b, and leaving the scope removes it from b.
    a.AddClient(&client);
    EXPECT_EQ(a.Clients().size(), 1u);
    client.SetLanguageData(&b);
    EXPECT_TRUE(a.Clients().empty());
    EXPECT_EQ(b.Clients().size(), 1u);
  }
  EXPECT_TRUE(b.Clients().empty());

  TTarnMultiLang lonely(window.form);
  std::u16string value = u"x";
  // Without data, lookups fail, Language is empty, GetResString returns the name itself and
  // ApplyData changes nothing.
  EXPECT_FALSE(lonely.GetProp(u"AppRes", u"", u"AppName", value));
  EXPECT_EQ(lonely.Language(), u"");
  EXPECT_EQ(lonely.GetResString(u"SomeName"), u"SomeName");
  lonely.ApplyData();
  EXPECT_EQ(window.caption, u"Designer caption");
}

TEST(TarnMultiLang, CollectingHonoursExclusions) {
  // Each case sets the exclusion switches and at most one extra pattern, collects the window's
  // texts into the data and checks which names were stored.
  const struct {
    const char* name;
    bool excludeEmpty, numberEnd, withAction;
    std::u16string extraExclude;
    TextList present, absent;
  } cases[] = {
      {"everything", false, false, false, u"",
       {u"frmTest.Caption", u"btnOk.Caption", u"btnOk.Hint", u"tlMaintain.Lines", u"lvResult.Columns[0].Caption",
        u"lvResult.Columns[2].Caption", u"Edit1.Caption", u"btnScan.Caption", u"miSep.Caption"},
       {}},
      {"number end, action and empty", true, true, true, u"",
       {u"btnOk.Caption"},
       {u"Edit1.Caption", u"btnScan.Caption", u"miSep.Caption"}},
      {"class", false, false, false, u"TBUTTON:", {u"frmTest.Caption"}, {u"btnOk.Caption", u"btnScan.Caption"}},
      {"class and property", false, false, false, u"TButton:.Hint", {u"btnOk.Caption"}, {u"btnOk.Hint"}},
      {"type", false, false, false, u":TStrings", {u"btnOk.Caption"}, {u"tlMaintain.Lines"}},
      {"component", false, false, false, u"lvResult.", {u"btnOk.Caption"}, {u"lvResult.Columns[0].Caption"}},
      {"component property", false, false, false, u"btnOk..Hint", {u"btnOk.Caption"}, {u"btnOk.Hint"}},
      {"property", false, false, false, u".Columns", {u"btnOk.Caption"}, {u"lvResult.Columns[2].Caption"}},
  };
  // The patterns: Class: drops a class, Class:.Prop one property of it, :Type a property type,
  // Comp. a component, Comp..Prop one component property and .Prop a property name everywhere;
  // class names match without case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTarnMultiLangData data;
    data.ExcludeEmptyProp = c.excludeEmpty;
    data.ExcludeNumberEndProps = c.numberEnd;
    data.ExcludeWithAction = c.withAction;
    if (!c.extraExclude.empty()) data.ExcludeProps.push_back(c.extraExclude);
    FakeWindow window;
    // With ExcludeEmptyProp the hint is emptied, so it must be left out.
    if (c.excludeEmpty) window.okHint.clear();
    TTarnMultiLang client(window.form);
    client.SetLanguageData(&data);
    // Set before collecting, so any Lines value collected must hold both lines joined by CRLF.
    window.memo = u"a\r\nb";
    client.UpdateData();
    for (auto& name : c.present) {
      std::u16string value;
      EXPECT_TRUE(data.GetProp(u"TfrmTest", u"", name, value)) << Utf16ToUtf8(name);
    }
    for (auto& name : c.absent) {
      std::u16string value;
      EXPECT_FALSE(data.GetProp(u"TfrmTest", u"", name, value)) << Utf16ToUtf8(name);
    }
    if (c.excludeEmpty) {
      std::u16string value;
      EXPECT_FALSE(data.GetProp(u"TfrmTest", u"btnOk", u"Hint", value));
    }
    std::u16string lines;
    if (data.GetProp(u"TfrmTest", u"tlMaintain", u"Lines", lines)) {
      EXPECT_EQ(lines, u"a\r\nb");
    }
  }
  EXPECT_EQ(TTarnMultiLangData::DefaultExcludeProps().size(), 26u);
}

}  // namespace
