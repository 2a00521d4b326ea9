// makelnk LINKFILE TARGET: writes a shell shortcut to TARGET (which need not exist), for end-to-end tests.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return 3;
  link->SetPath(argv[2]);
  IPersistFile* file = nullptr;
  HRESULT hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    hr = file->Save(argv[1], TRUE);
    file->Release();
  }
  link->Release();
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}
