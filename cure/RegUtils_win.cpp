/*
 * Gets the target path of a shortcut file through the shell-link COM object. ReadLinkPath creates
 * the object, loads the file through its IPersistFile interface and asks for the path.
 * ResolveShortcut first tries on the calling thread as it is. Only when creation reports that COM
 * is not initialized does it start an apartment, retry, and release the apartment afterwards.
 */
#include <shlobj.h>
#include <shobjidl.h>

#include "cure/RegUtils.h"
#include "platform/Win32.h"

namespace {

// Releases the interface when it goes out of scope. Copying is deleted so that each pointer is
// released exactly once.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
};

HRESULT CreateShellLink(ComPtr<IShellLinkW>& link) {
  return CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                          reinterpret_cast<void**>(&link.p));
}

std::optional<std::u16string> ReadLinkPath(std::u16string_view fileName, bool& needCom) {
  ComPtr<IShellLinkW> link;
  HRESULT hr = CreateShellLink(link);
  // Only this result triggers the retry. Any other creation failure gives nullopt straight away.
  needCom = hr == CO_E_NOTINITIALIZED;
  if (FAILED(hr) || !link.p) return std::nullopt;
  std::u16string result;
  ComPtr<IPersistFile> file;
  std::wstring name = WStr(fileName);
  if (SUCCEEDED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p))) &&
      SUCCEEDED(file.p->Load(name.c_str(), STGM_READ))) {
    // The buffer holds 1025 characters and its full size is passed. The last element is then
    // forced to NUL.
    wchar_t path[1025] = {};
    WIN32_FIND_DATAW data;
    if (SUCCEEDED(link.p->GetPath(path, 1025, &data, SLGP_UNCPRIORITY))) {
      path[1024] = 0;
      result = U16(path);
    }
  }
  // A file that does not load, or a path that cannot be read, gives an empty string rather than
  // nullopt.
  return result;
}

}  // namespace

std::optional<std::u16string> ResolveShortcut(std::u16string_view aFileName) {
  bool needCom = false;
  auto result = ReadLinkPath(aFileName, needCom);
  if (result || !needCom) return result;
  // The scan thread has COM; any other caller gets it for the time of the call.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return std::nullopt;
  result = ReadLinkPath(aFileName, needCom);
  CoUninitialize();
  return result;
}
