#pragma once
// The backup folder's index "info.rec" (one line per cure run: "yyyy-mm-dd HH:MM:SS,<items>,<file>", ANSI)
// and the names and change counts of the backup files it lists.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CureFiles;
class FileLock;

inline constexpr char16_t kInfoRecName[] = u"info.rec";

// A local calendar time to the second.
struct TCureDateTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

TCureDateTime LocalDateTimeNow();

// "mmddyyyyhhmmss.reg": the backup file of a run started at `time`.
std::u16string BackupFileNameFor(const TCureDateTime& time);
// "yyyy-mm-dd HH:MM:SS".
std::u16string InfoRecTimeText(const TCureDateTime& time);
std::u16string InfoRecLine(const TCureDateTime& time, int itemCount, std::u16string_view backupFileName);

// The index's lines; CR LF, LF or CR end a line, a last line break adds no empty line.
std::vector<std::u16string> ParseInfoRec(std::string_view ansiBytes);
std::string SerializeInfoRec(const std::vector<std::u16string>& lines);

// The index is read, changed and written back by cures and restore centers of several processes: each
// holds this lock (the file "info.rec.lock" beside it) from the read to the write. nullptr when it cannot
// be had.
std::unique_ptr<FileLock> LockInfoRec(CureFiles& files, std::u16string_view folder);

// Under the lock: reads the index from `folder` (empty when missing), appends `line` and writes it back
// whole. False, and nothing written, when the lock cannot be had or the index cannot be read.
bool AppendInfoRecLine(CureFiles& files, std::u16string_view folder, const std::u16string& line);

// Changes recorded in a backup file: its blocks, each a run of non-empty lines after the header (a block
// ends with an empty line). One block is one change, also when it restores a whole key with its subkeys.
int CountBackupChanges(std::string_view fileBytes);
