#pragma once
// Time and pacing behind an interface so that tests of paced work (minimum topic time, cure pacing) do
// not sleep.
#include <cstdint>
#include <ctime>
#include <mutex>

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;  // monotonic milliseconds
  virtual void SleepMs(uint32_t ms) = 0;
};

// The real monotonic clock.
Clock& SystemClock();

// The local calendar time now (thread-safe, unlike std::localtime).
std::tm LocalCalendarNow();

// A clock that only moves when slept on or advanced: sleeping returns at once and adds to the time.
class ManualClock final : public Clock {
 public:
  uint64_t NowMs() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
  }
  void SleepMs(uint32_t ms) override { Advance(ms); }
  void Advance(uint64_t ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ += ms;
    slept_ += ms;
  }
  uint64_t TotalSleptMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_;
  }

 private:
  std::mutex mutex_;
  uint64_t now_ = 1000;
  uint64_t slept_ = 0;
};
