#pragma once
// Path names in Windows form: backslash separators, drive letters, network names beginning with two
// backslashes. These routines only compute names; nothing here touches the file system except the
// UniqueFileName overload without an existence check.
#include <functional>
#include <string>
#include <string_view>

// Every "/" becomes "\".
std::u16string SlashesToBackslashes(std::u16string_view path);
// Empty stays empty; otherwise slashes are turned to backslashes and one "\" is appended when missing.
std::u16string IncludeBackslash(std::u16string_view path);
// The name below the base folder. A name with a drive or scheme (any ":") stands alone; so does any name
// when the base is a network name or has no drive letter. A name that begins with "\" is taken from the
// root of the base's drive.
std::u16string JoinPath(std::u16string_view base, std::u16string_view name);
// Everything up to and including the last "\" or ":"; empty when there is none.
std::u16string FolderPart(std::u16string_view path);
// Everything after the last "\" or ":".
std::u16string FileNamePart(std::u16string_view path);
// JoinPath of the folder part of `path` and `name`.
std::u16string JoinToFolderOf(std::u16string_view path, std::u16string_view name);
// The file-name part without its last extension ("a\b.tar.gz" gives "b.tar"); a name without "." whole.
std::u16string FileNameWithoutExt(std::u16string_view path);

// A path JoinPath(folder, prefix + random hex + "." + extension) under which nothing exists, as decided
// by `exists`. Nothing is created. Empty only when every one of the 0xFFFFF names is taken.
using PathExistsFn = std::function<bool(const std::u16string& path)>;
std::u16string UniqueFileName(std::u16string_view folder, std::u16string_view prefix, std::u16string_view extension,
                              const PathExistsFn& exists);
// The same, checked against the file system (files and folders).
std::u16string UniqueFileName(std::u16string_view folder, std::u16string_view prefix,
                              std::u16string_view extension);
