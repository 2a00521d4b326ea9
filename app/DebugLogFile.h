#pragma once
// Where the debug log goes in the GUI program: a UTF-8 text file in the user data folder, one line per
// message ("[tag] message"). Only installed in debug mode. Several instances may append to one file.
#include <string>

#include "app/TarnDebug.h"

inline constexpr std::u16string_view kDebugLogFileName = u"debug.log";

TarnDebugSink DebugLogFileSink(std::u16string path);
