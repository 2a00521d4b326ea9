/*
 * Keeps the debug switch and the sink in two globals. TarnDebugLog checks the switch first, then
 * sends the message to the sink, or otherwise writes "[tag] message" to standard error as UTF-8.
 */
#include "app/TarnDebug.h"

#include <cstdio>

#include "sys/Text.h"

namespace {
bool g_active = false;
TarnDebugSink g_sink;
}  // namespace

void SetTarnDebugActive(bool active) { g_active = active; }
bool TarnDebugActive() { return g_active; }

TarnDebugSink SetTarnDebugSink(TarnDebugSink sink) {
  // The swap leaves the old sink in the parameter, which is returned.
  std::swap(g_sink, sink);
  return sink;
}

void TarnDebugLog(std::u16string_view tag, std::u16string_view message) {
  if (!g_active) return;
  if (g_sink) {
    g_sink(tag, message);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", Utf16ToUtf8(tag).c_str(), Utf16ToUtf8(message).c_str());
}
