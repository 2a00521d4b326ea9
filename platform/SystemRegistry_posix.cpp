#include "platform/MemoryRegistry.h"

// Natively there is no system registry; the core sees an empty in-memory one.
Registry& SystemRegistry() {
  static MemoryRegistry registry;
  return registry;
}
