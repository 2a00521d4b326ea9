#pragma once
// Language data shared by the windows (TTarnMultiLangData), and the per-window client (TTarnMultiLang)
// that applies its texts to the window's controls.
//
// Controls are reached through a registry of translatable properties instead of run-time type
// information: a window lists its controls (the window itself first, under its own name) and, for each,
// the properties that carry text, as getter/setter callbacks. Entry names in the window's section are
// component + "." + property ("btnOk.Caption", "tlMaintain.Lines") and, for collection items,
// component + "." + collection + "[" + index + "]." + property ("lvBackup.Columns[0].Caption").
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/TarnMultiLangLan.h"
#include "sys/TextUtils.h"

class TTarnMultiLang;

enum class TPropKind {
  String,      // a caption, hint or similar single text
  WideString,  // a Unicode text property (an empty value is its only "empty")
  Strings,     // a list of lines; its value is the whole text, lines joined by CR LF
};

struct TTranslatableProp {
  std::u16string Name;  // "Caption", "Lines", "Columns[0].Caption"
  TPropKind Kind = TPropKind::String;
  std::u16string TypeName = u"TCaption";  // for ":" + type exclusion lines
  std::function<std::u16string()> Get;
  std::function<void(const std::u16string&)> Set;
  // The property of the component the entry belongs to: "Columns" for "Columns[0].Caption".
  std::u16string BaseName() const;
};

struct TTranslatableComponent {
  std::u16string Name;       // component name; the window's own name for the window
  std::u16string ClassName;  // "TButton", "TListView", ...
  bool HasAction = false;    // bound to an action, whose texts win
  std::vector<TTranslatableProp> Props;

  TTranslatableComponent& Text(std::u16string name, std::function<std::u16string()> get,
                               std::function<void(const std::u16string&)> set,
                               TPropKind kind = TPropKind::String);
  // A string property of item `index` of a collection ("Columns", 0, "Caption").
  TTranslatableComponent& Item(std::u16string_view collection, int index, std::u16string_view prop,
                               std::function<std::u16string()> get, std::function<void(const std::u16string&)> set);
};

// What a window shows of itself to the language client.
class TTranslatableForm {
 public:
  explicit TTranslatableForm(std::u16string className) : FClassName(std::move(className)) {}
  const std::u16string& ClassName() const { return FClassName; }  // the section name ("TfrmMain")
  // Components in the window's order; the window itself is registered first.
  TTranslatableComponent& Add(std::u16string name, std::u16string className);
  std::vector<TTranslatableComponent>& Components() { return FComponents; }

 private:
  std::u16string FClassName;
  std::vector<TTranslatableComponent> FComponents;
};

class TTarnMultiLangData {
 public:
  TTarnMultiLangData();
  ~TTarnMultiLangData();
  TTarnMultiLangData(const TTarnMultiLangData&) = delete;
  TTarnMultiLangData& operator=(const TTarnMultiLangData&) = delete;

  bool ExcludeEmptyProp = false;
  TextList ExcludeProps;  // starts with the default exclusion lines
  bool ExcludeNumberEndProps = false;
  bool AutoApply = true;
  bool ExcludeWithAction = false;

  // The text of the current and of the default table.
  void SetCurrentData(std::u16string_view text);
  void SetDefaultData(std::u16string_view text);
  TTarnMultiLangLan& LangCurrentData() { return FLangCurrentData; }
  TTarnMultiLangLan& LangDefaultData() { return FLangDefaultData; }

  std::u16string CurrentLanguage();
  std::u16string CurrentLanguageTranslator();
  std::u16string CurrentVersion();
  std::u16string AppName();

  bool GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop, std::u16string& value);
  void SetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
               std::u16string_view value);
  void ClearForm(std::u16string_view form);
  // Adds the section's entries of the current, then the default table as name=value lines, each only
  // when `list` does not hold the name yet; empty values are not added.
  void GetSectionStrings(std::u16string_view section, TextList& list);

  // Throws std::system_error when the file cannot be read.
  void LoadCurrentFromFile(std::u16string_view fileName);
  void LoadDefaultFromFile(std::u16string_view fileName);
  void SaveCurrentToFile(std::u16string_view fileName);
  void ClearCurrentAll();
  void ClearCurrentAllForm();
  void CurrentToDefault();
  void DefaultToCurrent();
  void UpdateData();

  void AddClient(TTarnMultiLang* client);
  void RemoveClient(TTarnMultiLang* client);
  const std::vector<TTarnMultiLang*>& Clients() const { return FClients; }
  void ApplyClients();
  void UpdateClients();
  void ClearClients();

  static const TextList& DefaultExcludeProps();

 private:
  std::u16string InfoEntry(std::u16string_view name);
  void RefreshAppName();

  TTarnMultiLangLan FLangCurrentData;
  TTarnMultiLangLan FLangDefaultData;
  std::vector<TTarnMultiLang*> FClients;
  std::u16string FAppName;
};

class TTarnMultiLang {
 public:
  explicit TTarnMultiLang(TTranslatableForm& owner) : FOwner(owner) {}
  ~TTarnMultiLang();
  TTarnMultiLang(const TTarnMultiLang&) = delete;
  TTarnMultiLang& operator=(const TTarnMultiLang&) = delete;

  TTarnMultiLangData* LanguageData() const { return FLanguageData; }
  // Leaves the old data's clients and joins the new one's.
  void SetLanguageData(TTarnMultiLangData* data);
  std::function<void()> OnChangeLanguage;

  // The window has finished loading: register again and, when the data says so, apply the texts.
  void Loaded();

  bool GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop, std::u16string& value);
  void ApplyData();
  void UpdateData();
  void ClearData();
  std::u16string Language();
  std::u16string GetResString(std::u16string_view name);
  void GetSectionStrings(std::u16string_view section, TextList& list);
  void ApplyProp(TTranslatableComponent& component);

  // Errors met while collecting, one per property that could not be read ("text component class prop").
  const TextList& CollectErrors() const { return FCollectErrors; }

 private:
  bool Excluded(const TTranslatableComponent& component, const TTranslatableProp& prop) const;

  TTranslatableForm& FOwner;
  TTarnMultiLangData* FLanguageData = nullptr;
  TextList FCollectErrors;
};
