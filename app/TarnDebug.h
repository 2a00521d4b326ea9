#pragma once
// The debug log: silent unless debug mode was switched on at start. Where messages go is a sink that the
// start-up code (or a test) installs; without one they go to standard error.
#include <functional>
#include <string_view>

void SetTarnDebugActive(bool active);
bool TarnDebugActive();
using TarnDebugSink = std::function<void(std::u16string_view tag, std::u16string_view message)>;
// Replaces the sink; returns the previous one.
TarnDebugSink SetTarnDebugSink(TarnDebugSink sink);
void TarnDebugLog(std::u16string_view tag, std::u16string_view message);
