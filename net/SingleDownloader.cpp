#include "net/SingleDownloader.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/MessagePump.h"
#include "sys/Files.h"
#include "sys/PathUtils.h"
#include "sys/Text.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_liveWorkers{0};

fs::path PathOf(const std::u16string& text) { return fs::path(text); }

// Content-Length as a number; anything that is not a plain decimal count reads as 0.
int64_t ParseLength(std::u16string_view text) {
  std::u16string trimmed = Trim(text);
  if (trimmed.empty() || trimmed.size() > 18) return 0;
  int64_t value = 0;
  for (char16_t c : trimmed) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// Copies `from` over `to`, replacing it. (The library's copy_file cannot replace files on every
// platform we build for.)
bool CopyWhole(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
  out.close();
  return !out.fail();
}

}  // namespace

// ---- component ----

TSingleDownloader::TSingleDownloader(UiDispatcher& ui) : ProcessMessages(&ProcessUiMessages), ui_(ui) {}

TSingleDownloader::~TSingleDownloader() { Abort(); }

void TSingleDownloader::GetFile() { Start(true); }

void TSingleDownloader::GetString() { Start(false); }

void TSingleDownloader::Start(bool toFile) {
  if (worker_) return;
  aborted_ = false;
  std::shared_ptr<TSingleDownloaderThread> worker(new TSingleDownloaderThread(*this, toFile));
  worker_ = worker;
  g_liveWorkers++;
  try {
    std::thread([worker] { worker->Run(); }).detach();
  } catch (...) {
    // No thread: the transfer ends at once as a failure.
    g_liveWorkers--;
    WorkerEnded(*worker);
    return;
  }
  if (WaitThread) {
    while (worker_ == worker) ProcessMessages();
  }
}

void TSingleDownloader::Abort() {
  if (!worker_) return;
  // From here on the worker's hand-overs find no component and raise nothing.
  worker_->owner_ = nullptr;
  worker_->terminated_ = true;
  worker_.reset();
  aborted_ = true;
}

void TSingleDownloader::WorkerEnded(TSingleDownloaderThread& worker) {
  worker.owner_ = nullptr;
  worker_.reset();
  result_ = worker.result_;
  // Copies: a handler may reassign the event or start the next transfer.
  if (result_ && worker.toFile_) {
    if (auto handler = OnDoneFile) handler(this, worker.fileName_, worker.totalSize_);
  } else if (result_) {
    if (auto handler = OnDoneString) handler(this, worker.text_);
  } else {
    if (auto handler = OnError) handler(this);
  }
}

// ---- worker ----

int TSingleDownloaderThread::LiveCount() { return g_liveWorkers.load(); }

TSingleDownloaderThread::TSingleDownloaderThread(TSingleDownloader& owner, bool toFile)
    : url_(owner.URL),
      fileName_(owner.FileName),
      binaryData_(owner.BinaryData),
      charset_(owner.HttpCharset),
      toFile_(toFile),
      sessionFactory_(owner.SessionFactory),
      onLog_(owner.OnLog),
      ui_(owner.ui_),
      owner_(&owner) {
  options_.Agent = owner.Agent;
  options_.UserName = owner.UserName;
  options_.Password = owner.Password;
  options_.Referer = owner.Referer;
  options_.AcceptType = owner.AcceptTypes;
  options_.Reload = !owner.UseCache;
}

void TSingleDownloaderThread::Log(const std::u16string& text) {
  if (onLog_ && !Terminated()) onLog_(text);
}

void TSingleDownloaderThread::Run() {
  try {
    Execute();
  } catch (...) {
    // Ends quietly; the result keeps what was reached.
  }
  if (!Terminated()) {
    auto self = shared_from_this();
    ui_.Send([self] {
      if (self->owner_) self->owner_->WorkerEnded(*self);
    });
  }
  g_liveWorkers--;
}

void TSingleDownloaderThread::Execute() {
  THttpAddress address = SplitHttpAddress(url_);
  Log(u"ParseURL: " + url_);
  Log(u"ParseURL: " + address.Host);
  Log(u"ParseURL: " + address.Path);
  if (Terminated()) return;
  options_.Host = address.Host;
  options_.Path = address.Path;
  options_.Port = address.Port;
  options_.Secure = address.Secure;

  std::unique_ptr<HttpSession> session = sessionFactory_ ? sessionFactory_() : nullptr;
  if (!session || !session->Open(options_) || !session->Connect(options_)) return;
  Log(u"GET");
  bool opened = session->OpenRequest(options_);
  Log(opened ? u"HttpOpenRequest ok!" : u"HttpOpenRequest failed!");
  if (!opened || !session->Send() || Terminated()) return;

  // An error page is not the document asked for.
  int status = session->StatusCode();
  if (status < 200 || status > 299) return;

  std::optional<std::u16string> length = session->ContentLength();
  result_ = length.has_value();
  if (Terminated()) {
    result_ = false;
    return;
  }
  if (!length && binaryData_) {
    result_ = false;
    return;
  }
  totalSize_ = length ? ParseLength(*length) : 0;
  readed_ = 0;

  bool complete = ReadBody(*session);
  if (toFile_) {
    // Without Content-Length the total is 0: only an empty reply succeeds.
    result_ = complete && readed_ == totalSize_;
  } else {
    // Text needs at least one byte, and all of them when the length was announced.
    result_ = complete && readed_ > 0 && (!length || readed_ == totalSize_);
  }
  session->Close();
}

// Reads the body into the target file (through a temporary file) or into the text result. False when
// the transfer was cut short or the data could not be stored.
bool TSingleDownloaderThread::ReadBody(HttpSession& session) {
  fs::path tempFile;
  std::ofstream out;
  std::string bytes;
  if (toFile_) {
    std::u16string tempName = UniqueFileName(TempFolder(), u"sg", u"tmp");
    if (tempName.empty()) return false;
    tempFile = PathOf(tempName);
    out.open(tempFile, std::ios::binary | std::ios::trunc);
    if (!out) return false;
  }
  auto dropTemp = [&] {
    if (out.is_open()) out.close();
    std::error_code ec;
    if (!tempFile.empty()) fs::remove(tempFile, ec);
  };

  std::vector<char> block(kBlockSize);
  bool complete = true;
  for (;;) {
    if (Terminated()) {
      dropTemp();
      return false;
    }
    uint32_t got = 0;
    if (!session.Read(block.data(), kBlockSize, got)) {
      complete = false;
      break;
    }
    if (got == 0) break;
    if (toFile_) {
      out.write(block.data(), got);
      if (!out) complete = false;
    } else {
      bytes.append(block.data(), got);
    }
    readed_ += got;
    if (!complete) break;
    if (!Terminated()) {
      auto self = shared_from_this();
      int64_t total = totalSize_, readed = readed_;
      ui_.Send([self, total, readed] {
        TSingleDownloader* owner = self->owner_;
        if (!owner) return;
        if (auto handler = owner->OnProgress) handler(owner, total, readed);
      });
    }
  }

  if (!toFile_) {
    text_ = DecodeHttpText(bytes, charset_);
    return complete;
  }

  out.close();
  if (out.fail()) complete = false;
  // Only a complete transfer replaces the target: a failed one leaves the previous file intact.
  bool whole = complete && readed_ == totalSize_;
  if (whole) {
    std::error_code ec;
    fs::path target = PathOf(fileName_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    complete = CopyWhole(tempFile, target);
  }
  dropTemp();
  return complete;
}
