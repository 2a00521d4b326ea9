#pragma once
// The few file-system calls the settings store and the language tables make. Paths are Windows paths;
// the native stand-in also accepts "\" as a separator so the same path composition works in native tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnio {

// Whole-file bytes; false when the file cannot be read.
bool ReadFileBytes(std::u16string_view path, std::string& bytes);
// Replaces the file's content; throws std::system_error (with the platform's error) when it cannot.
void WriteFileBytes(std::u16string_view path, std::string_view bytes);
bool FileExists(std::u16string_view path);    // a file, not a folder
bool FolderExists(std::u16string_view path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceFolder(std::u16string_view path);
// The long form of an existing path; the input when there is none.
std::u16string LongPathName(std::u16string_view path);
// Creates or truncates the file and writes one space; does nothing when it cannot be created.
void CreatePlaceholderFile(std::u16string_view path);
// Security access check of the current user's token for generic write access to the folder.
// Any failure answers false.
bool HasWriteAccess(std::u16string_view path);
// Creation time of a file or folder in seconds since 1970-01-01 UTC.
std::optional<int64_t> CreationTime(std::u16string_view path);
int64_t NowSeconds();
// Names of the files in `folder` whose name ends in `suffix` (compared ignoring case, ".skn"), hidden and
// system files included, folders excluded; bare names, unsorted.
std::vector<std::u16string> ListFilesWithSuffix(std::u16string_view folder, std::u16string_view suffix);

}  // namespace tarnio

namespace tarnio {
// The user's decimal separator for float settings ("." natively).
char16_t LocaleDecimalSeparator();
}  // namespace tarnio
