/*
 * Builds the translatable-property registry a window fills in, and links windows to a shared
 * language store. The store reads each entry from its current table first and its default table
 * second, and substitutes the application name into texts. Each window's client registers with one
 * store. ApplyData pushes the entries found in the window's section into the setters, UpdateData
 * writes the getters' texts that are not excluded into the current table, and ClearData erases the
 * section. The store holds plain client pointers, so a client leaves on destruction and the store
 * detaches all clients in its own destructor.
 */
#include "app/TarnMultiLang.h"

#include <algorithm>

#include "sys/Text.h"

// ---- translatable properties ----

std::u16string TTranslatableProp::BaseName() const {
  // The base name is the text before the first '['. For example "Columns[0].Caption" gives
  // "Columns", and "Caption" is returned whole.
  size_t cut = Name.find(u'[');
  return cut == std::u16string::npos ? Name : Name.substr(0, cut);
}

TTranslatableComponent& TTranslatableComponent::Text(std::u16string name, std::function<std::u16string()> get,
                                                     std::function<void(const std::u16string&)> set,
                                                     TPropKind kind) {
  TTranslatableProp prop;
  prop.Name = std::move(name);
  prop.Kind = kind;
  // Only Strings and WideString change the type name; String kind keeps the "TCaption" default
  // that ":" + type exclusion lines match.
  if (kind == TPropKind::Strings) prop.TypeName = u"TStrings";
  if (kind == TPropKind::WideString) prop.TypeName = u"WideString";
  prop.Get = std::move(get);
  prop.Set = std::move(set);
  Props.push_back(std::move(prop));
  return *this;
}

TTranslatableComponent& TTranslatableComponent::Item(std::u16string_view collection, int index,
                                                     std::u16string_view prop, std::function<std::u16string()> get,
                                                     std::function<void(const std::u16string&)> set) {
  // The collection item becomes one property name, so index 0 of "Columns" with "Caption"
  // registers "Columns[0].Caption".
  return Text(std::u16string(collection) + u"[" + IntToText(index) + u"]." + std::u16string(prop), std::move(get),
              std::move(set));
}

TTranslatableComponent& TTranslatableForm::Add(std::u16string name, std::u16string className) {
  FComponents.push_back(TTranslatableComponent{std::move(name), std::move(className), false, {}});
  return FComponents.back();
}

// ---- language data ----

const TextList& TTarnMultiLangData::DefaultExcludeProps() {
  static const TextList lines = {
      u"TWebBrowser:",      u":TComponentName",         u".SkinDataName",       u"TspResourceStrData:",
      u"TShockwaveFlash:",  u"TspSkinNotebook:",        u"TEmbeddedWB:",        u"TspCompressedStoredSkin:",
      u"TspSkinMessage:",   u"TTarnEngine:",            u"TspSkinData:",        u".Text",
      u"TIEDownload:",      u":TComponentName",         u".SkinDataName",       u".EditSkinDataName",
      u".LabelSkinDataName", u".ButtonSkinDataName",    u".BothSkinDataName",   u".MessageLabelSkinDataName",
      u".Category",         u".CompressedFileName",     u".TrackBarSkinDataName", u".TabWidths",
      u".HeaderSkinDataName", u".LVHeaderSkinDataName"};
  return lines;
}

TTarnMultiLangData::TTarnMultiLangData() : ExcludeProps(DefaultExcludeProps()) {}

TTarnMultiLangData::~TTarnMultiLangData() {
  // A copy is walked because each SetLanguageData(nullptr) calls RemoveClient, which erases from
  // FClients during the loop; afterwards no client points at this store.
  for (auto* client : std::vector<TTarnMultiLang*>(FClients)) client->SetLanguageData(nullptr);
}

void TTarnMultiLangData::SetCurrentData(std::u16string_view text) {
  FLangCurrentData.LoadFromString(text);
  RefreshAppName();
}

void TTarnMultiLangData::SetDefaultData(std::u16string_view text) {
  FLangDefaultData.LoadFromString(text);
  RefreshAppName();
}

std::u16string TTarnMultiLangData::InfoEntry(std::u16string_view name) {
  std::u16string value;
  // The current table is read first, then the default table; when neither holds the entry, the
  // result is empty.
  if (!FLangCurrentData.GetProp(u"Info", u"", name, value)) FLangDefaultData.GetProp(u"Info", u"", name, value);
  return value;
}

std::u16string TTarnMultiLangData::CurrentLanguage() { return InfoEntry(u"Language"); }
std::u16string TTarnMultiLangData::CurrentLanguageTranslator() { return InfoEntry(u"Translator"); }
std::u16string TTarnMultiLangData::CurrentVersion() { return InfoEntry(u"Version"); }

void TTarnMultiLangData::RefreshAppName() {
  std::u16string value;
  if (!FLangCurrentData.GetProp(u"AppRes", u"", u"AppName", value))
    FLangDefaultData.GetProp(u"AppRes", u"", u"AppName", value);
  // FAppName is cached here and read by GetProp for "{AppName}" substitution, so every call that
  // changes a table refreshes it.
  FAppName = value;
}

std::u16string TTarnMultiLangData::AppName() {
  RefreshAppName();
  return FAppName;
}

bool TTarnMultiLangData::GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
                                 std::u16string& value) {
  std::u16string found;
  if (!FLangCurrentData.GetProp(form, comp, prop, found) && !FLangDefaultData.GetProp(form, comp, prop, found))
    return false;
  // The AppName entry itself is returned raw. In any other text each "{AppName}" is replaced, so
  // "About {AppName}" with AppName "Tarn" becomes "About Tarn".
  bool isAppName = SameText(form, u"AppRes") && SameText(TTarnMultiLangLan::EntryName(comp, prop), u"AppName");
  if (!isAppName && FindText(found, u"{AppName}") != std::u16string::npos)
    found = ReplaceAllText(found, u"{AppName}", FAppName);
  value = std::move(found);
  return true;
}

void TTarnMultiLangData::SetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
                                 std::u16string_view value) {
  FLangCurrentData.SetProp(form, comp, prop, value);
  RefreshAppName();
}

void TTarnMultiLangData::ClearForm(std::u16string_view form) { FLangCurrentData.ClearForm(form); }

void TTarnMultiLangData::GetSectionStrings(std::u16string_view section, TextList& list) {
  for (auto* table : {&FLangCurrentData, &FLangDefaultData}) {
    TextList entries;
    table->GetSectionStrings(section, entries);
    for (auto& line : entries) {
      std::u16string name = NameOfLine(line);
      // The current table is read first, so its value wins for a name. Names already in the
      // caller's list and empty values are skipped.
      if (IndexOfName(list, name) < 0 && !ValueOfLine(line).empty()) list.push_back(line);
    }
  }
}

void TTarnMultiLangData::LoadCurrentFromFile(std::u16string_view fileName) {
  FAppName.clear();
  FLangCurrentData.LoadFromFile(fileName);
  RefreshAppName();
  // Only loading the current table reapplies texts to the registered windows; LoadDefaultFromFile
  // does not.
  ApplyClients();
}

void TTarnMultiLangData::LoadDefaultFromFile(std::u16string_view fileName) {
  FAppName.clear();
  FLangDefaultData.LoadFromFile(fileName);
  RefreshAppName();
}

void TTarnMultiLangData::SaveCurrentToFile(std::u16string_view fileName) { FLangCurrentData.SaveToFile(fileName); }
void TTarnMultiLangData::ClearCurrentAll() {
  FLangCurrentData.ClearAll();
  RefreshAppName();
}
void TTarnMultiLangData::ClearCurrentAllForm() { FLangCurrentData.ClearAllForm(); }
void TTarnMultiLangData::CurrentToDefault() { FLangCurrentData.AssignTo(FLangDefaultData); }
void TTarnMultiLangData::DefaultToCurrent() { FLangDefaultData.AssignTo(FLangCurrentData); }
void TTarnMultiLangData::UpdateData() { FLangCurrentData.UpdateData(); }

void TTarnMultiLangData::AddClient(TTarnMultiLang* client) {
  if (client && std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TTarnMultiLangData::RemoveClient(TTarnMultiLang* client) { std::erase(FClients, client); }

void TTarnMultiLangData::ApplyClients() {
  for (auto* client : std::vector<TTarnMultiLang*>(FClients)) client->ApplyData();
}
void TTarnMultiLangData::UpdateClients() {
  for (auto* client : std::vector<TTarnMultiLang*>(FClients)) client->UpdateData();
}
void TTarnMultiLangData::ClearClients() {
  for (auto* client : std::vector<TTarnMultiLang*>(FClients)) client->ClearData();
}

// ---- language client ----

TTarnMultiLang::~TTarnMultiLang() { SetLanguageData(nullptr); }

void TTarnMultiLang::SetLanguageData(TTarnMultiLangData* data) {
  // Setting the same store again does nothing, so the client is not removed and then re-added.
  if (FLanguageData == data) return;
  if (FLanguageData) FLanguageData->RemoveClient(this);
  FLanguageData = data;
  if (FLanguageData) FLanguageData->AddClient(this);
}

void TTarnMultiLang::Loaded() {
  if (!FLanguageData) return;
  // AddClient ignores a client that is already listed, so registering again is harmless.
  FLanguageData->AddClient(this);
  if (FLanguageData->AutoApply) ApplyData();
}

bool TTarnMultiLang::GetProp(std::u16string_view form, std::u16string_view comp, std::u16string_view prop,
                             std::u16string& value) {
  return FLanguageData && FLanguageData->GetProp(form, comp, prop, value);
}

static bool IsLanguageComponent(const TTranslatableComponent& component) {
  // Components with no name and the language components themselves are never read or written.
  return component.Name.empty() || component.ClassName == u"TTarnMultiLang" ||
         component.ClassName == u"TTarnMultiLangData";
}

void TTarnMultiLang::ApplyData() {
  if (!FLanguageData) return;
  for (auto& component : FOwner.Components())
    if (!IsLanguageComponent(component)) ApplyProp(component);
  if (OnChangeLanguage) OnChangeLanguage();
}

void TTarnMultiLang::ApplyProp(TTranslatableComponent& component) {
  for (auto& prop : component.Props) {
    std::u16string value;
    // Entries live in the section named after the window's class. A property with no setter or no
    // entry is left as it is.
    if (prop.Set && GetProp(FOwner.ClassName(), component.Name, prop.Name, value)) prop.Set(value);
  }
}

bool TTarnMultiLang::Excluded(const TTranslatableComponent& component, const TTranslatableProp& prop) const {
  // With ExcludeNumberEndProps set, any component whose name ends in a digit, such as "Button1",
  // is skipped entirely.
  if (FLanguageData->ExcludeNumberEndProps && !component.Name.empty() && component.Name.back() >= u'0' &&
      component.Name.back() <= u'9')
    return true;
  const std::u16string base = prop.BaseName();
  // A property is excluded when any exclusion line equals one of six patterns, ignoring case. For
  // component btnOk of class TButton with property "Columns[0].Caption" of type TCaption, the
  // patterns are "TButton:", "TButton:.Columns", ":TCaption", "btnOk.", "btnOk..Columns" and
  // ".Columns".
  const std::u16string patterns[] = {component.ClassName + u":", component.ClassName + u":." + base,
                                     u":" + prop.TypeName,       component.Name + u".",
                                     component.Name + u".." + base, u"." + base};
  for (auto& line : FLanguageData->ExcludeProps)
    for (auto& pattern : patterns)
      if (SameText(line, pattern)) return true;
  return false;
}

void TTarnMultiLang::UpdateData() {
  if (!FLanguageData) return;
  for (auto& component : FOwner.Components()) {
    if (IsLanguageComponent(component)) continue;
    // Components bound to an action are skipped when ExcludeWithAction is set.
    if (FLanguageData->ExcludeWithAction && component.HasAction) continue;
    for (auto& prop : component.Props) {
      if (!prop.Get || !prop.Set || Excluded(component, prop)) continue;
      std::u16string value;
      try {
        value = prop.Get();
      } catch (const std::exception& e) {
        FCollectErrors.push_back(Utf8ToUtf16(e.what()) + u" " + component.Name + u" " + component.ClassName + u" " +
                                 prop.Name + u" " + prop.TypeName);
        continue;
      }
      // With ExcludeEmptyProp set, empty texts are not stored, and neither is a String property
      // whose text is exactly "-".
      if (FLanguageData->ExcludeEmptyProp &&
          (value.empty() || (prop.Kind == TPropKind::String && value == u"-")))
        continue;
      FLanguageData->SetProp(FOwner.ClassName(), component.Name, prop.Name, value);
    }
  }
  // Each SetProp above already wrote its entry back; this final call flushes any edit still
  // pending in the current table.
  FLanguageData->UpdateData();
}

void TTarnMultiLang::ClearData() {
  // Erases the window's whole section from the current table only; the default table is left
  // untouched.
  if (FLanguageData) FLanguageData->ClearForm(FOwner.ClassName());
}

std::u16string TTarnMultiLang::Language() { return FLanguageData ? FLanguageData->CurrentLanguage() : u""; }

std::u16string TTarnMultiLang::GetResString(std::u16string_view name) {
  std::u16string value;
  if (GetProp(u"ResString", u"", name, value)) return value;
  // Without an entry in "ResString", the name itself is returned, so an untranslated lookup shows
  // its key.
  return std::u16string(name);
}

void TTarnMultiLang::GetSectionStrings(std::u16string_view section, TextList& list) {
  if (FLanguageData) FLanguageData->GetSectionStrings(section, list);
}
