#include "app/StartCommandLine.h"

// The native build has no GUI program; its process parameters are never asked for.
TStartCommandLine TStartCommandLine::OfProcess() { return TStartCommandLine({}); }
