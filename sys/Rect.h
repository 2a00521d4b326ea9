#pragma once
// Window and picture rectangles, and their text form in the settings ("left,top,right,bottom").
#include <string>
#include <string_view>

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

std::u16string RectToText(const TRect& rect);
// Exactly four comma-separated parts set the rectangle (a part that is no number reads as 0); any other
// count leaves it unchanged.
void TextToRect(std::u16string_view text, TRect& rect);
// The largest rectangle of the image's proportions that fits the frame, centred in it. A frame or image
// without area gives its own size.
TRect FitRect(TSize image, const TRect& frame);
