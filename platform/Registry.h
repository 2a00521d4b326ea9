#pragma once
// What the program needs of the Windows registry, behind an interface so that the core runs natively
// against an in-memory registry and on Windows against advapi32. Names are UTF-16 from read to delete.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The predefined root keys, in the order of their handles 0x80000000..0x80000006.
enum class RegRoot : uint8_t {
  None,
  ClassesRoot,
  CurrentUser,
  LocalMachine,
  Users,
  PerformanceData,
  CurrentConfig,
  DynData,
};

// Case-insensitive match of the full root names ("HKEY_LOCAL_MACHINE"); anything else, short forms
// included, gives RegRoot::None, below which every open fails.
RegRoot RootKeyFromName(std::u16string_view name);
std::u16string RootKeyName(RegRoot root);  // the full name, empty for None

// Data kinds as the scan sees them; every other registry type is `Other`.
enum class RegDataKind : uint8_t { Unknown, String, ExpandString, Integer, Binary, Other };

// Raw registry value types (winnt.h numbering), used where a value must be copied exactly.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegDwordBigEndian = 5,
  kRegLink = 6,
  kRegMultiSz = 7,
  kRegResourceList = 8,
  kRegFullResourceDescriptor = 9,
  kRegResourceRequirementsList = 10,
  kRegQword = 11,
};

RegDataKind DataKindOfType(uint32_t type);

// Decoding of stored values, the same for every implementation. A string is the UTF-16 text up to its
// first NUL (the terminator may be missing, an odd last byte is ignored); a number is a REG_DWORD of
// exactly four bytes.
std::u16string StringFromRegBytes(const std::vector<uint8_t>& data);
std::optional<uint32_t> NumberFromRegValue(uint32_t type, const std::vector<uint8_t>& data);

struct RegDataInfo {
  RegDataKind kind = RegDataKind::Unknown;
  uint32_t type = kRegNone;
  uint32_t size = 0;  // bytes
};

struct RegRawValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

struct RegNamedValue {
  std::u16string name;
  RegRawValue value;
};

// An open key. Value names: the empty name is the default value.
class RegKey {
 public:
  virtual ~RegKey() = default;
  virtual bool HasSubKeys() = 0;
  virtual std::vector<std::u16string> SubKeyNames() = 0;
  // In enumeration order; the default value is listed (as the empty name) only when it is set.
  virtual std::vector<std::u16string> ValueNames() = 0;
  virtual bool ValueExists(std::u16string_view name) = 0;
  virtual std::optional<RegDataInfo> GetDataInfo(std::u16string_view name) = 0;
  // Text up to the first NUL. A missing value reads as empty. A value of another kind than string or
  // expandable string is an error of the read: nullopt. Expandable strings are not expanded.
  virtual std::optional<std::u16string> ReadString(std::u16string_view name) = 0;
  // nullopt when missing or not a 32-bit number.
  virtual std::optional<uint32_t> ReadNumber(std::u16string_view name) = 0;
  // The stored bytes of any kind; nullopt when missing.
  virtual std::optional<std::vector<uint8_t>> ReadBytes(std::u16string_view name) = 0;
  // Type and bytes exactly as stored, for backups that must give the value back unchanged.
  virtual std::optional<RegRawValue> ReadRaw(std::u16string_view name) = 0;
  // The value at `index` of the enumeration (the order of ValueNames), name and data in one read: a walk
  // over many keys pays one system call per value instead of three. nullopt past the last value.
  virtual std::optional<RegNamedValue> EnumValue(uint32_t index) = 0;
  virtual bool WriteString(std::u16string_view name, std::u16string_view text) = 0;  // REG_SZ
  virtual bool WriteRaw(std::u16string_view name, const RegRawValue& value) = 0;
  virtual bool DeleteValue(std::u16string_view name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // A missing or denied key is no error: nullptr.
  virtual std::unique_ptr<RegKey> OpenRead(RegRoot root, std::u16string_view path) = 0;
  // Never creates; full access.
  virtual std::unique_ptr<RegKey> OpenExisting(RegRoot root, std::u16string_view path) = 0;
  // Creates the key and its missing parents.
  virtual std::unique_ptr<RegKey> OpenOrCreate(RegRoot root, std::u16string_view path) = 0;
  virtual bool KeyExists(RegRoot root, std::u16string_view path) = 0;
  // Deletes the subkeys deepest first, then the key.
  virtual bool DeleteKey(RegRoot root, std::u16string_view path) = 0;
};

// Helpers for callers that want to read one value in one call.
std::optional<std::u16string> ReadStringValue(Registry& reg, RegRoot root, std::u16string_view path,
                                              std::u16string_view name);

// The registry of this machine: advapi32 on Windows. Natively it is an empty in-memory registry.
Registry& SystemRegistry();
