#pragma once
// Connects a window's language client and skinned controls to the global engine's language and skin
// data once the window has loaded, and can normalise the window's properties. Does nothing without a
// global engine.
#include <functional>
#include <vector>

class TTarnMultiLang;
class TTarnSkinData;

class TTarnForm {
 public:
  bool RuntimeSetSkinData = false;
  bool RuntimeSetLanguageData = false;
  bool RunTimeSetFormProperties = false;

  // What the window registers: its language clients, the skin-data references of its controls, and how
  // to turn off scaling, automatic scrolling and sizing and centre it on the main window.
  std::vector<TTarnMultiLang*> LanguageClients;
  std::vector<TTarnSkinData**> SkinDataSlots;
  std::function<void()> NormaliseForm;

  // The window has finished loading: applies what the three switches ask for.
  void Loaded();
  void ApplySkinData();      // empty skin references get the engine's skin data
  void ApplyLanguageData();  // clients without data join the engine's language data (no texts applied)
  void ApplyFormProperties();
};
