#pragma once
// Hand-over from a worker thread to the user-interface thread. Workers never touch windows: every event
// goes through Send, which runs the call on the user-interface thread and returns when it has run.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class UiDispatcher {
 public:
  virtual ~UiDispatcher() = default;
  // Runs `call` on the user-interface thread and waits for it. Called on that thread, runs it at once.
  virtual void Send(const std::function<void()>& call) = 0;
};

// For tests and console programs: the thread that calls Pump (or RunUntil) plays the user-interface
// thread; other threads block in Send until it has run their call.
class QueueDispatcher final : public UiDispatcher {
 public:
  QueueDispatcher() : owner_(std::this_thread::get_id()) {}
  void Send(const std::function<void()>& call) override;
  // Runs queued calls until `done` returns true (checked after each call and on every wake-up).
  void RunUntil(const std::function<bool()>& done);
  // Runs the calls queued now, without waiting.
  void Pump();
  // Wakes RunUntil so that it checks `done` again (for a finish signalled outside Send).
  void Wake();

 private:
  struct Job {
    const std::function<void()>* call;
    bool done = false;
  };
  // Runs what is queued; `lock` holds mutex_ on entry and on return, not while a call runs.
  void RunQueued(std::unique_lock<std::mutex>& lock);
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job*> queue_;
};

// For console programs, which have no window thread: the user-interface role is a lock instead of a
// thread. Send runs the call on the calling thread while holding it, so calls never overlap each other or
// what the program does under Hold(). Under Wine a hand-over between threads costs some 50 microseconds;
// this costs a lock. Calls may Send again from inside a call.
class SerialDispatcher final : public UiDispatcher {
 public:
  void Send(const std::function<void()>& call) override;
  // Takes the role for the caller; release it (let the lock go) before waiting for a worker.
  std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock<std::recursive_mutex>(mutex_); }
  // Returns once `done` is true, checked under the role every `pollMs` and after each Wake. Calls do not
  // wake it: waking the waiting thread per call would bring back the cost of a hand-over.
  void RunUntil(const std::function<bool()>& done, int pollMs = 10);
  void Wake();

 private:
  std::recursive_mutex mutex_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;  // guarded by wakeMutex_
};

#ifdef _WIN32
// The real hand-over: a message-only window created on the user-interface thread; Send uses SendMessage,
// so the worker waits while that thread's message loop runs the call.
std::unique_ptr<UiDispatcher> CreateWin32UiDispatcher();
#endif
