/*
 * Gives page addresses the current UTC second and millisecond from the system clock; the OS fields
 * stay zero.
 */
#include <chrono>

#include "app/TarnEngine.h"

TUrlSystemInfo DefaultUrlSystemInfo() {
  TUrlSystemInfo info;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  info.Second = int((ms / 1000) % 60);
  info.Millisecond = int(ms % 1000);
  return info;
}
