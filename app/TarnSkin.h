#pragma once
// Skin data: the colours and fonts our windows draw with, and the resource strings of the standard
// dialogs (button captions, message kinds) in the current language.
//
// Skin file format ("<name>.skn" in the skin folder; "<name>.nsf.skn" for a skin that leaves the window
// frame to the system). An INI text, ANSI or with a byte-order mark:
//
//   [Skin]
//   Name=Blue                  ; shown nowhere yet; the file name names the skin
//   [Colors]                   ; each "#RRGGBB" (or "RRGGBB"); a missing or malformed one keeps the default
//   Window=#F0F0F0             ; window and page background
//   Text=#000000               ; ordinary text
//   Panel=#E6EBF5              ; side and header panels
//   Button=#DDE4F0             ; button face
//   ButtonText=#000000
//   Highlight=#3366CC          ; selection and progress
//   HighlightText=#FFFFFF
//   Link=#0645AD               ; link labels
//   Border=#A0A8B8
//   [Fonts]
//   Face=Tahoma                ; face of every window's font
//   Size=8                     ; points, 6 to 36; anything else keeps the default
//   [Effects]
//   ButtonGlow=1               ; glow frame around buttons
//   CaptionButtonGlow=1        ; glow frame around caption buttons
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "sys/TextUtils.h"

class TTarnSkinData {
 public:
  TTarnSkinData();

  // Loads a skin file over the built-in values; false (nothing changed) when the file cannot be read.
  bool LoadFromFile(std::u16string_view fileName);
  // Back to the built-in skin.
  void LoadBuiltIn();
  bool IsBuiltIn() const { return FBuiltIn; }

  // Colour as 0xRRGGBB; unknown names give 0.
  uint32_t Color(std::u16string_view name) const;
  const std::u16string& FontFace() const { return FFontFace; }
  int FontSize() const { return FFontSize; }

  bool SkinnableForm = true;  // our own window frame, or the system's
  bool ButtonGlow = true;
  bool CaptionButtonGlow = true;
  // Resource strings of the standard dialogs ("MSG_BTN_OK=OK" lines); the engine merges the language's
  // "SkinRes" section into it.
  TextList ResourceStrings;

  static bool ParseColor(std::u16string_view text, uint32_t& color);

 private:
  std::map<std::u16string, uint32_t> FColors;  // upper-case names
  std::u16string FFontFace;
  int FFontSize = 8;
  bool FBuiltIn = true;
};
