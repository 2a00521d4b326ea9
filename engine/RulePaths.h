#pragma once
// Path routines the scan rules share: how a command line, a start-up entry or a shortcut target is turned
// into the file that must exist.
#include <string>
#include <string_view>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "sys/TextUtils.h"

// A text that begins with a variable between percent signs becomes the variable's value followed by the
// rest. Split at every "%": with fewer than three pieces the text is returned unchanged, otherwise the value
// of the variable named by piece 1 (empty when not set) followed by piece 2; text before the first "%" and
// everything after a third "%" is dropped.
std::u16string ExpandLeadingVariable(std::u16string_view text, Environment& env = SystemEnvironment());

// The program file of a command: cut at the first comma, upper-cased, the library runner's name removed,
// arguments after the program's closing quote or first blank cut off, quotes removed, a leading variable
// expanded, blanks trimmed. `path` receives that path; the result is whether a file (not a folder) is there.
// A relative path is taken against the current folder.
bool CommandFileExists(std::u16string_view command, std::u16string& path, FileSystem& fs = SystemFileSystem(),
                       Environment& env = SystemEnvironment());

// Whether the folder part of the path (up to its last "\" or ":"), with every double quote removed, is a folder.
bool FolderOfPathExists(std::u16string_view path, FileSystem& fs = SystemFileSystem());

// Whether the folder (trailing separators allowed) is itself a link: a junction or symbolic link.
bool FolderIsLink(std::u16string_view folder, FileSystem& fs);

// Comma text: pieces separated by commas or blanks (characters up to the space); a piece in double quotes may
// hold commas and blanks, a doubled quote inside standing for one. "a,,b" gives a, "", b; a trailing comma
// adds an empty piece.
TextList ParseCommaText(std::u16string_view text);
