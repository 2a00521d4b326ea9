#include "engine/ZovEngine.h"

TZovEngine::TZovEngine() = default;
TZovEngine::~TZovEngine() = default;
