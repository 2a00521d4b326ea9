/*
 * Outside Windows the scope has no COM to set up or release.
 */
#include "engine/ThreadCom.h"

ThreadComScope::ThreadComScope() = default;
ThreadComScope::~ThreadComScope() = default;
