/*
 * Maps the core's registry interface onto the Win32 registry API. Win32Registry turns a RegRoot
 * into a predefined root handle, opens or creates the key below it and hands back a Win32Key that
 * owns the open handle through UniqueHKey, so the key closes when that object is destroyed. The
 * typed reads of Win32Key are built on ReadRaw, which fetches the value's type and bytes, and the
 * name enumerations walk indexes until the system reports something other than success or more
 * data. SystemRegistry returns a single function-local instance shared by all callers.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <vector>

#include "platform/Win32.h"

namespace {

// Unknown enumerators map to nullptr, which every opening method checks before calling the API, so
// they fail rather than open anything.
HKEY RootHandle(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::Users: return HKEY_USERS;
    case RegRoot::PerformanceData: return HKEY_PERFORMANCE_DATA;
    case RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case RegRoot::DynData: return HKEY(ULONG_PTR(0x80000006));
    default: return nullptr;
  }
}

class Win32Key final : public RegKey {
 public:
  explicit Win32Key(UniqueHKey key) : key_(std::move(key)) {}

  // Asks only for the subkey count; a failed query reads as having no subkeys.
  bool HasSubKeys() override {
    DWORD subKeys = 0;
    return RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys > 0;
  }

  // Enumerates by index; on ERROR_MORE_DATA the name buffer doubles (256, 512, ...) and the same
  // index is retried, and any other error ends the list, returning what was gathered so far.
  std::vector<std::u16string> SubKeyNames() override {
    std::vector<std::u16string> names;
    std::wstring buf(256, L'\0');
    for (DWORD i = 0;; ++i) {
      // The length is in and out: it goes in as the buffer's capacity in characters and comes back
      // as the name's length without the terminator, which is why the view is built from len.
      DWORD len = DWORD(buf.size());
      LONG rc = RegEnumKeyExW(key_.get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_MORE_DATA) {
        buf.resize(buf.size() * 2);
        // Cancels the loop's increment so the retry reads the same index.
        --i;
        continue;
      }
      if (rc != ERROR_SUCCESS) break;
      names.push_back(U16(std::wstring_view(buf.data(), len)));
    }
    return names;
  }

  // Same walk as SubKeyNames, but the buffer stops growing once it holds 32768 characters; a
  // longer name then ends the list instead of being retried.
  std::vector<std::u16string> ValueNames() override {
    std::vector<std::u16string> names;
    std::wstring buf(256, L'\0');
    for (DWORD i = 0;; ++i) {
      DWORD len = DWORD(buf.size());
      LONG rc = RegEnumValueW(key_.get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_MORE_DATA) {
        if (buf.size() >= 32768) break;
        buf.resize(buf.size() * 2);
        --i;
        continue;
      }
      if (rc != ERROR_SUCCESS) break;
      names.push_back(U16(std::wstring_view(buf.data(), len)));
    }
    return names;
  }

  // Passing no type or data buffer only asks whether the name resolves, so a large value is tested
  // without reading it.
  bool ValueExists(std::u16string_view name) override {
    std::wstring n = WStr(name);
    return RegQueryValueExW(key_.get(), n.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }

  // Type and byte size come from one query without reading the data; DataKindOfType classifies the
  // raw type.
  std::optional<RegDataInfo> GetDataInfo(std::u16string_view name) override {
    std::wstring n = WStr(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    return RegDataInfo{DataKindOfType(type), type, size};
  }

  std::optional<std::u16string> ReadString(std::u16string_view name) override {
    auto raw = ReadRaw(name);
    // A missing or unreadable value reads as an empty string, while a value of another type gives
    // nullopt, so callers can tell a wrong type from an absent value.
    if (!raw) return std::u16string();
    if (raw->type != kRegSz && raw->type != kRegExpandSz) return std::nullopt;
    return StringFromRegBytes(raw->data);
  }

  std::optional<uint32_t> ReadNumber(std::u16string_view name) override {
    auto raw = ReadRaw(name);
    if (!raw) return std::nullopt;
    // NumberFromRegValue decides which types and sizes convert; only a missing value is rejected
    // here.
    return NumberFromRegValue(raw->type, raw->data);
  }

  std::optional<std::vector<uint8_t>> ReadBytes(std::u16string_view name) override {
    auto raw = ReadRaw(name);
    if (!raw) return std::nullopt;
    // Moves the bytes out of the temporary, whatever the value's type.
    return std::move(raw->data);
  }

  std::optional<RegRawValue> ReadRaw(std::u16string_view name) override {
    std::wstring n = WStr(name);
    RegRawValue value;
    DWORD size = 0, type = 0;
    if (RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    // The value may grow between the two calls: retry while the system asks for more room.
    for (int attempt = 0; attempt < 8; ++attempt) {
      value.data.resize(size);
      DWORD got = size;
      // An empty buffer is passed as null, as for a value holding no bytes.
      LONG rc = RegQueryValueExW(key_.get(), n.c_str(), nullptr, &type, value.data.empty() ? nullptr : value.data.data(),
                                 &got);
      if (rc == ERROR_MORE_DATA) {
        // Uses the size the system reports when it is larger; otherwise grows by doubling plus 16,
        // so 100 becomes 216 and a reported size of zero still makes room. After eight attempts
        // the read gives nullopt.
        size = got > size ? got : size * 2 + 16;
        continue;
      }
      if (rc != ERROR_SUCCESS) return std::nullopt;
      // Trims to the bytes actually written, which can be fewer than the buffer if the value
      // shrank.
      value.data.resize(got);
      value.type = type;
      return value;
    }
    return std::nullopt;
  }

  // The buffers belong to the calling thread and are kept between calls, so repeated enumeration
  // does not reallocate; the result copies out only the nameLen characters and dataLen bytes used.
  std::optional<RegNamedValue> EnumValue(uint32_t index) override {
    // Value names are at most 16383 characters; the data buffer grows when a value needs more.
    thread_local std::vector<wchar_t> name(16384);
    thread_local std::vector<BYTE> data(4096);
    for (int attempt = 0; attempt < 8; ++attempt) {
      DWORD nameLen = DWORD(name.size()), dataLen = DWORD(data.size()), type = 0;
      LONG rc = RegEnumValueW(key_.get(), index, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
      if (rc == ERROR_MORE_DATA) {
        // Grows to the reported data size or double the current size, whichever is larger, then
        // retries the same index; eight attempts in all.
        data.resize(std::max<size_t>(dataLen, data.size() * 2));
        continue;
      }
      if (rc != ERROR_SUCCESS) return std::nullopt;
      return RegNamedValue{U16(std::wstring_view(name.data(), nameLen)),
                           RegRawValue{type, std::vector<uint8_t>(data.begin(), data.begin() + dataLen)}};
    }
    return std::nullopt;
  }

  // Always stores REG_SZ; the byte count includes the terminating null, so "ab" is written as 6
  // bytes.
  bool WriteString(std::u16string_view name, std::u16string_view text) override {
    std::wstring n = WStr(name), t = WStr(text);
    return RegSetValueExW(key_.get(), n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                          DWORD((t.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

  // Writes type and bytes as given; an empty value goes with no data pointer and zero length.
  bool WriteRaw(std::u16string_view name, const RegRawValue& value) override {
    std::wstring n = WStr(name);
    return RegSetValueExW(key_.get(), n.c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                          DWORD(value.data.size())) == ERROR_SUCCESS;
  }

  bool DeleteValue(std::u16string_view name) override {
    std::wstring n = WStr(name);
    return RegDeleteValueW(key_.get(), n.c_str()) == ERROR_SUCCESS;
  }

 private:
  UniqueHKey key_;
};

class Win32Registry final : public Registry {
 public:
  // KEY_READ opens for querying and enumerating only; OpenExisting asks for full access and can be
  // refused where this succeeds.
  std::unique_ptr<RegKey> OpenRead(RegRoot root, std::u16string_view path) override {
    return Open(root, path, KEY_READ);
  }
  std::unique_ptr<RegKey> OpenExisting(RegRoot root, std::u16string_view path) override {
    return Open(root, path, KEY_ALL_ACCESS);
  }
  // Creates missing keys along the path and opens existing ones, always with full access.
  std::unique_ptr<RegKey> OpenOrCreate(RegRoot root, std::u16string_view path) override {
    HKEY rootKey = RootHandle(root);
    if (!rootKey) return nullptr;
    std::wstring p = WStr(path);
    UniqueHKey key;
    if (RegCreateKeyExW(rootKey, p.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<Win32Key>(std::move(key));
  }
  // Existence is tested by opening for reading, so a key the caller may not read counts as absent.
  bool KeyExists(RegRoot root, std::u16string_view path) override { return Open(root, path, KEY_READ) != nullptr; }
  bool DeleteKey(RegRoot root, std::u16string_view path) override {
    HKEY rootKey = RootHandle(root);
    while (!path.empty() && path.back() == u'\\') path.remove_suffix(1);
    if (!rootKey || path.empty()) return false;  // never a root
    std::wstring p = WStr(path);
    {
      // The inner scope closes this handle after RegDeleteTreeW has emptied the key, before
      // RegDeleteKeyW removes the key itself by path from its root.
      UniqueHKey key;
      if (RegOpenKeyExW(rootKey, p.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) return false;
      // Subkeys first, deepest first; then the key itself.
      if (RegDeleteTreeW(key.get(), nullptr) != ERROR_SUCCESS) return false;
    }
    return RegDeleteKeyW(rootKey, p.c_str()) == ERROR_SUCCESS;
  }

 private:
  // Shared by OpenRead, OpenExisting and KeyExists; it never creates a key.
  std::unique_ptr<RegKey> Open(RegRoot root, std::u16string_view path, REGSAM access) {
    HKEY rootKey = RootHandle(root);
    if (!rootKey) return nullptr;
    std::wstring p = WStr(path);
    UniqueHKey key;
    if (RegOpenKeyExW(rootKey, p.c_str(), 0, access, key.put()) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32Key>(std::move(key));
  }
};

}  // namespace

// The instance is built on the first call and lives until program exit.
Registry& SystemRegistry() {
  static Win32Registry registry;
  return registry;
}
