#pragma once
// HTTP and HTTPS transfers on a worker thread, one at a time per component, into a file or into text.
// Progress and the result arrive as events on the user-interface thread; Abort detaches the running
// transfer so that nothing more is heard from it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/DownloaderDef.h"
#include "net/HttpSession.h"
#include "platform/UiDispatcher.h"

// Events. `Sender` is the component that started the transfer.
using TOnProgressEvent = std::function<void(TSingleDownloader* Sender, int64_t iTotalSize, int64_t iReaded)>;
using TOnDoneFileEvent =
    std::function<void(TSingleDownloader* Sender, const std::u16string& strFileName, int64_t iFileSize)>;
using TOnDoneStringEvent = std::function<void(TSingleDownloader* Sender, const std::u16string& strResult)>;
using TOnErrorEvent = std::function<void(TSingleDownloader* Sender)>;
using TOnLog = std::function<void(const std::u16string& aLog)>;

class TSingleDownloaderThread;

class TSingleDownloader {
 public:
  // `ui` runs the events on the user-interface thread; it must outlive every transfer the component
  // starts (the program's dispatcher lives as long as the process).
  explicit TSingleDownloader(UiDispatcher& ui);
  ~TSingleDownloader();  // aborts a running transfer
  TSingleDownloader(const TSingleDownloader&) = delete;
  TSingleDownloader& operator=(const TSingleDownloader&) = delete;

  std::u16string AcceptTypes = u"*/*";  // the one accepted media type; empty means "*"
  std::u16string Agent;                 // empty: the system's user agent
  bool BinaryData = false;              // a reply without Content-Length is a failure
  std::u16string URL;
  bool UseCache = false;                // plain HTTP: false loads fresh from the server
  std::u16string FileName;              // target of GetFile
  std::u16string UserName;
  std::u16string Password;
  std::u16string Referer;
  bool WaitThread = false;              // GetFile/GetString return only when the transfer has ended
  THttpCharset HttpCharset = THttpCharset::KAnsi;

  TOnProgressEvent OnProgress;
  TOnDoneFileEvent OnDoneFile;
  TOnDoneStringEvent OnDoneString;
  TOnErrorEvent OnError;
  TOnLog OnLog;  // called on the worker thread

  // Both are ignored while a transfer runs.
  void GetFile();
  void GetString();
  void Abort();

  bool Busy() const { return worker_ != nullptr; }
  bool Aborted() const { return aborted_; }
  bool LastResult() const { return result_; }

  // Where the HTTP requests go; tests and the native build may replace it.
  std::function<std::unique_ptr<HttpSession>()> SessionFactory = &CreateHttpSession;
  // What the WaitThread loop does while it waits.
  std::function<void()> ProcessMessages;

 private:
  friend class TSingleDownloaderThread;
  void Start(bool toFile);
  void WorkerEnded(TSingleDownloaderThread& worker);

  UiDispatcher& ui_;
  std::shared_ptr<TSingleDownloaderThread> worker_;
  bool result_ = false;
  bool aborted_ = false;
};

// The worker of one transfer. It holds copies of the component's settings, runs on its own thread and
// releases itself when done.
class TSingleDownloaderThread : public std::enable_shared_from_this<TSingleDownloaderThread> {
 public:
  static constexpr uint32_t kBlockSize = 16384;

  // Number of workers whose thread has not finished yet (also aborted ones).
  static int LiveCount();

 private:
  friend class TSingleDownloader;
  TSingleDownloaderThread(TSingleDownloader& owner, bool toFile);
  void Run();
  void Execute();
  void Log(const std::u16string& text);
  bool Terminated() const { return terminated_.load(); }
  bool ReadBody(HttpSession& session);

  // Settings copied at start.
  THttpRequestOptions options_;
  std::u16string url_;
  std::u16string fileName_;
  bool binaryData_;
  THttpCharset charset_;
  bool toFile_;
  std::function<std::unique_ptr<HttpSession>()> sessionFactory_;
  TOnLog onLog_;
  UiDispatcher& ui_;

  // Results.
  int64_t totalSize_ = 0;
  int64_t readed_ = 0;
  std::u16string text_;
  bool result_ = false;

  std::atomic<bool> terminated_{false};
  // The component to report to; touched on the user-interface thread only, cleared by Abort.
  TSingleDownloader* owner_;
};
