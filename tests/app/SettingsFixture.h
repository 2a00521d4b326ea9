/*
 * Lays out scratch program, user and common folders for settings-store tests and scopes
 * engine-list registration to one test. Open builds a fresh TTarnSettings over the same places, so
 * files written beforehand with WriteProgramFile are there for it.
 */
#pragma once
// Scratch program, user and common folders for settings-store tests.
#include <memory>
#include <string>

#include "app/TarnFiles.h"
#include "app/TarnSettings.h"
#include "support/TestSupport.h"

class SettingsFolders {
 public:
  SettingsFolders() {
    places.ProgramFolder = dir.Text() + u"prog\\";
    places.ExeFileName = places.ProgramFolder + u"quellon.exe";
    places.UserAppData = dir.Text() + u"user";
    places.CommonAppData = dir.Text() + u"common";
    // Only the program folder is created here.
    tarnio::ForceFolder(places.ProgramFolder);
  }
  void WriteProgramFile(std::u16string_view name, std::string_view bytes) {
    tarnio::WriteFileBytes(places.ProgramFolder + std::u16string(name), bytes);
  }
  std::unique_ptr<TTarnSettings> Open() { return std::make_unique<TTarnSettings>(places); }
  static std::string Read(std::u16string_view path) {
    std::string bytes;
    tarnio::ReadFileBytes(path, bytes);
    return bytes;
  }
  // The executable path with each backslash, colon and slash made an underscore, e.g.
  // "X:\t\prog\quellon.exe" becomes "X__t_prog_quellon.exe"; the user and common folders use it as
  // a subfolder.
  std::u16string Word() const {
    std::u16string word = places.ExeFileName;
    for (auto& c : word)
      if (c == u'\\' || c == u':' || c == u'/') c = u'_';
    return word;
  }
  std::u16string UserFolder() const { return places.UserAppData + u"\\" + Word() + u"\\"; }
  std::u16string CommonFolder() const { return places.CommonAppData + u"\\" + Word() + u"\\"; }

  ScratchDir dir;
  TSettingsPlaces places;
};

// Registers engine lists for one test.
class EngineListsScope {
 public:
  EngineListsScope(const TextList* overwrite, const TextList* defaults) {
    SetSettingsEngineLists(overwrite, defaults);
  }
  // Clearing both lists keeps one test's registration out of later tests.
  ~EngineListsScope() { SetSettingsEngineLists(nullptr, nullptr); }
};
