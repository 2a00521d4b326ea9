/*
 * Implements the two non-window dispatchers: QueueDispatcher hands calls through a locked queue to
 * the thread that pumps it, while SerialDispatcher runs each call on its caller under a recursive
 * lock.
 */
#include "platform/UiDispatcher.h"

void QueueDispatcher::Send(const std::function<void()>& call) {
  if (std::this_thread::get_id() == owner_) {
    call();
    return;
  }
  // The job lives on this stack frame and holds only a pointer to call; both stay valid because
  // Send waits until the pumping thread marks it done.
  Job job{&call};
  std::unique_lock<std::mutex> lock(mutex_);
  queue_.push_back(&job);
  cv_.notify_all();
  cv_.wait(lock, [&] { return job.done; });
}

void QueueDispatcher::RunQueued(std::unique_lock<std::mutex>& lock) {
  while (!queue_.empty()) {
    Job* job = queue_.front();
    queue_.pop_front();
    // Unlocking while the call runs lets other threads queue more jobs meanwhile; done is set only
    // after relocking.
    lock.unlock();
    (*job->call)();
    lock.lock();
    job->done = true;
    cv_.notify_all();
  }
}

void QueueDispatcher::Pump() {
  std::unique_lock<std::mutex> lock(mutex_);
  RunQueued(lock);
}

void QueueDispatcher::RunUntil(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    RunQueued(lock);
    lock.unlock();
    bool finished = done();
    lock.lock();
    if (finished && queue_.empty()) return;
    // Waits at most 50 ms when idle, so a done that turns true without a Send or Wake is still
    // noticed.
    if (queue_.empty()) cv_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

void QueueDispatcher::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  cv_.notify_all();
}

void SerialDispatcher::Send(const std::function<void()>& call) {
  std::lock_guard<std::recursive_mutex> role(mutex_);
  call();
}

void SerialDispatcher::RunUntil(const std::function<bool()>& done, int pollMs) {
  while (true) {
    {
      auto role = Hold();
      if (done()) return;
    }
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(pollMs), [&] { return woken_; });
    woken_ = false;
  }
}

void SerialDispatcher::Wake() {
  std::lock_guard<std::mutex> lock(wakeMutex_);
  woken_ = true;
  wake_.notify_all();
}
