#include "app/TarnFiles.h"
#include "app/TarnSettings.h"
#include "platform/Registry.h"
#include "platform/Win32.h"

namespace {
constexpr std::u16string_view kShellFolders = u"Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::u16string ReadShellFolder(RegRoot root, std::u16string_view name) {
  auto key = SystemRegistry().OpenRead(root, kShellFolders);
  if (!key) return {};
  return key->ReadString(name).value_or(u"");
}
}  // namespace

TSettingsPlaces ProgramSettingsPlaces() {
  TSettingsPlaces places;
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  places.ExeFileName = U16(std::wstring_view(buffer, n < MAX_PATH ? n : 0));
  size_t cut = places.ExeFileName.find_last_of(u"\\:");
  places.ProgramFolder = tarnio::LongPathName(places.ExeFileName.substr(0, cut == std::u16string::npos ? 0 : cut + 1));
  if (!places.ProgramFolder.empty() && places.ProgramFolder.back() != u'\\') places.ProgramFolder += u'\\';
  places.UserAppData = ReadShellFolder(RegRoot::CurrentUser, u"AppData");
  if (places.UserAppData.empty()) places.UserAppData = ReadShellFolder(RegRoot::LocalMachine, u"AppData");
  places.CommonAppData = ReadShellFolder(RegRoot::LocalMachine, u"Common AppData");
  return places;
}
