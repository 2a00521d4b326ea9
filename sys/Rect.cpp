/*
 * Converts rectangles to and from comma-separated text, and fits an image size into a frame,
 * keeping its proportions and centring it.
 */
#include "sys/Rect.h"

#include <cstdint>

#include "sys/Text.h"
#include "sys/TextUtils.h"

std::u16string RectToText(const TRect& rect) {
  return IntToText(rect.Left) + u"," + IntToText(rect.Top) + u"," + IntToText(rect.Right) + u"," +
         IntToText(rect.Bottom);
}

void TextToRect(std::u16string_view text, TRect& rect) {
  TextList parts;
  SplitText(text, u",", parts);
  // For example, "1,2,3" or "1,2,3,4,5" leaves rect untouched.
  if (parts.size() != 4) return;
  rect.Left = SafeStrToInt(parts[0], 0);
  rect.Top = SafeStrToInt(parts[1], 0);
  rect.Right = SafeStrToInt(parts[2], 0);
  rect.Bottom = SafeStrToInt(parts[3], 0);
}

TRect FitRect(TSize image, const TRect& frame) {
  // The arithmetic is 64-bit so the cross-products below cannot overflow int.
  int64_t frameW = int64_t(frame.Right) - frame.Left, frameH = int64_t(frame.Bottom) - frame.Top;
  int64_t w, h;
  if (frameW == 0 || frameH == 0) {
    w = frameW;
    h = frameH;
  } else if (image.cx == 0 || image.cy == 0) {
    w = image.cx;
    h = image.cy;
  } else if (int64_t(image.cy) * frameW < int64_t(image.cx) * frameH) {
    w = frameW;
    h = frameW * image.cy / image.cx;
  } else {
    w = frameH * image.cx / image.cy;
    h = frameH;
  }
  TRect out;
  out.Left = int(frame.Left + (frameW - w) / 2);
  out.Top = int(frame.Top + (frameH - h) / 2);
  out.Right = int(out.Left + w);
  out.Bottom = int(out.Top + h);
  return out;
}
