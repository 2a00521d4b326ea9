/*
 * Initializes apartment-threaded COM for the scope; uninitializes only after initialization
 * succeeded.
 */
#include "engine/ThreadCom.h"

#include <objbase.h>

#include "platform/Win32.h"

ThreadComScope::ThreadComScope() { initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

ThreadComScope::~ThreadComScope() {
  if (initialized_) CoUninitialize();
}
