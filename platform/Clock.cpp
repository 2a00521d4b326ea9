/*
 * Provides the real monotonic clock as a single steady-clock instance shared by all callers, and
 * the current local calendar time.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace {
class SteadyClock final : public Clock {
 public:
  uint64_t NowMs() override {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
}  // namespace

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

std::tm LocalCalendarNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // Both calls fill the caller's own tm, so threads share no static buffer.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}
