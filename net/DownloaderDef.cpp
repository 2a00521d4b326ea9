/*
 * Turns the bytes of an HTTP text reply into UTF-16 by the chosen charset, and splits an address
 * into its scheme, default port, host and path.
 */
#include "net/DownloaderDef.h"

#include "sys/Text.h"

std::u16string DecodeHttpText(std::string_view bytes, THttpCharset charset) {
  switch (charset) {
    // Each pair of bytes makes one little-endian unit: 0x41 0x00 gives u'A', and with 5 bytes the
    // loop stops after index 3, dropping the last byte.
    case THttpCharset::KUnicode: {
      std::u16string text;
      text.reserve(bytes.size() / 2);
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
      }
      return text;
    }
    case THttpCharset::KUTF8:
      return Utf8ToUtf16(bytes);
    case THttpCharset::KAnsi:
    // Any charset value outside the three named ones is read as ANSI.
    default:
      return AnsiToUtf16(bytes);
  }
}

THttpAddress SplitHttpAddress(std::u16string_view url) {
  THttpAddress address;
  if (StartsWithText(url, u"http://")) {
    url.remove_prefix(7);
  } else if (StartsWithText(url, u"https://")) {
    url.remove_prefix(8);
    address.Secure = true;
  }
  address.Port = address.Secure ? 443 : 80;
  size_t slash = url.find(u'/');
  if (slash == std::u16string_view::npos) {
    // No path at all: ask for the server's root.
    address.Host = std::u16string(url);
    address.Path.assign(1, u'/');
  } else {
    address.Host = std::u16string(url.substr(0, slash));
    address.Path = std::u16string(url.substr(slash));
  }
  return address;
}
