#pragma once
// Shared definitions of the HTTP transfer component: how a text reply is decoded and how an address is
// split into host and path.
#include <cstdint>
#include <string>
#include <string_view>

class TSingleDownloader;

// How the bytes of a text reply become text.
enum class THttpCharset : int {
  KAnsi = 0,     // each byte through the ANSI code page
  KUnicode = 1,  // UTF-16 little-endian; an odd last byte is dropped
  KUTF8 = 2,     // UTF-8
};

std::u16string DecodeHttpText(std::string_view bytes, THttpCharset charset);

// An address split the way the transfer connects: the scheme is recognised without regard to case,
// anything else is plain HTTP; the host runs to the first "/" and the path keeps that "/". A port written
// in the address is not recognised (it stays part of the host).
struct THttpAddress {
  bool Secure = false;
  std::u16string Host;
  std::u16string Path;
  uint16_t Port = 80;
};
THttpAddress SplitHttpAddress(std::u16string_view url);
