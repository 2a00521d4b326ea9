#pragma once
// COM for the lifetime of a worker thread (the shortcut rule reads links through the shell's COM objects).
// Does nothing outside Windows.
class ThreadComScope {
 public:
  ThreadComScope();
  ~ThreadComScope();
  ThreadComScope(const ThreadComScope&) = delete;
  ThreadComScope& operator=(const ThreadComScope&) = delete;

 private:
  bool initialized_ = false;
};
