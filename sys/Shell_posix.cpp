// Native stand-ins: there is no browser or mail program to start here.
#include "sys/Shell.h"

bool OpenURLInBrowser(Registry&, TWindowHandle, std::u16string_view) { return false; }

int SendMailByMapi(TWindowHandle, const TextList&) { return 1; }
