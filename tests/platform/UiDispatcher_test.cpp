// The console's user-interface role: calls from several workers run one at a time, never while the owner
// holds the role, and a call may send again.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/UiDispatcher.h"
#include "support/TestSupport.h"

TEST(SerialDispatcher, CallsNeverOverlapEachOtherOrTheHolder) {
  SerialDispatcher ui;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  int calls = 0;  // changed only inside the role, without atomics
  auto enter = [&] {
    if (inside.fetch_add(1) != 0) ++overlaps;
    std::this_thread::yield();
    inside.fetch_sub(1);
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < 500; ++i)
        ui.Send([&] {
          enter();
          ++calls;
          ui.Send([&] { ++calls; });  // nested: runs at once on the same thread
        });
    });
  for (int i = 0; i < 200; ++i) {
    auto role = ui.Hold();
    enter();
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(calls, 4 * 500 * 2);
}

TEST(SerialDispatcher, RunUntilReturnsOnceDoneAndChecksUnderTheRole) {
  SerialDispatcher ui;
  bool done = false;  // written inside a call, read by RunUntil under the role
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) ui.Send([] {});
    ui.Send([&] { done = true; });
    ui.Wake();
  });
  ui.RunUntil([&] { return done; }, 1000);
  EXPECT_TRUE(done);
  worker.join();
}
