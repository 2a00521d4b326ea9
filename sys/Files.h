#pragma once
// Folders of the program and the system, and small file queries. Windows paths on Windows; the native
// build answers with POSIX paths (a trailing "/" where Windows gives "\") so the core can run its tests.
#include <cstdint>
#include <string>
#include <string_view>

#include "sys/TextUtils.h"

// Full file name of the running program.
std::u16string ExeFileName();
// Folder of the running program in its long form, with a trailing separator.
std::u16string ExeFolder();
// ExeFolder less its last character.
std::u16string ExeFolderNoBackslash();
// The long (non-8.3) form of an existing path; the input unchanged when there is none.
std::u16string LongPathName(std::u16string_view path);
// The Windows folder with a trailing backslash (empty natively).
std::u16string WindowsFolder();
// The folder for temporary files, with a trailing separator.
std::u16string TempFolder();

// True when a file or folder exists under the path.
bool PathExists(std::u16string_view path);
// Size in bytes; -1 when the file cannot be opened for shared reading.
int64_t FileSizeOf(std::u16string_view path);

// 100-nanosecond intervals since 1601-01-01 (the system's file time).
using TFileTime = uint64_t;
// Days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;
// Creation time of a file or folder; false when it cannot be opened.
bool FileCreationTime(std::u16string_view path, TFileTime& time);
// Calendar conversion only, to whole milliseconds; no time-zone conversion.
TDateTime FileTimeToDateTime(TFileTime time);

// Appends every file (not folder) matching the mask ("C:\skins\*.skn"), hidden and system files included,
// as its bare name or, with `withFolder`, prefixed with the mask's folder part. The list is not cleared.
void ListFiles(std::u16string_view mask, TextList& list, bool withFolder);

// Generic access rights, as the system defines them.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kGenericExecute = 0x20000000u;
constexpr uint32_t kGenericAll = 0x10000000u;
// Whether the current user's token is granted `access` (generic or specific rights) by the security
// descriptor of the path. False on any failure.
bool HasFileAccess(uint32_t access, std::u16string_view path);

// Creates or truncates the file and writes one space, so that it exists but holds nothing useful.
// Does nothing when the file cannot be created.
void CreatePlaceholderFile(std::u16string_view path);
