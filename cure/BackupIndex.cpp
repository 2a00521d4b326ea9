/*
 * Formats cure-run times as backup file names and index lines, and reads and writes the ANSI index
 * as a list of lines. Appending reads the whole index, adds one line and writes everything back
 * through WriteAllReplace, all while the lock file is held. It also counts the change blocks in a
 * backup file, which may be UTF-16 LE with a byte-order mark or ANSI.
 */
#include "cure/BackupIndex.h"

#include <ctime>

#include "cure/CureFiles.h"
#include "platform/Clock.h"
#include "sys/Text.h"

namespace {

std::u16string Digits(int value, int width) {
  // Negative values become 0, and shorter numbers are padded with zeros to the width while longer
  // ones stay whole: Digits(7, 2) gives "07", Digits(2010, 2) gives "2010".
  std::u16string text = IntToText(value < 0 ? 0 : value);
  if (int(text.size()) < width) text.insert(0, size_t(width) - text.size(), u'0');
  return text;
}

template <typename Char>
std::vector<std::basic_string<Char>> SplitLines(std::basic_string_view<Char> text) {
  std::vector<std::basic_string<Char>> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != Char('\r') && text[i] != Char('\n')) continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CR LF pair ends one line, and a lone CR or LF each end one. As an example, "a\r\nb\n"
    // gives "a" and "b", and no empty line follows the final break.
    if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

TCureDateTime LocalDateTimeNow() {
  const std::tm tm = LocalCalendarNow();
  // std::tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::u16string BackupFileNameFor(const TCureDateTime& t) {
  // Month, day and year come first: 31 May 2010 at 14:05:09 gives "05312010140509.reg".
  return Digits(t.Month, 2) + Digits(t.Day, 2) + Digits(t.Year, 4) + Digits(t.Hour, 2) + Digits(t.Minute, 2) +
         Digits(t.Second, 2) + u".reg";
}

std::u16string InfoRecTimeText(const TCureDateTime& t) {
  return Digits(t.Year, 4) + u"-" + Digits(t.Month, 2) + u"-" + Digits(t.Day, 2) + u" " + Digits(t.Hour, 2) + u":" +
         Digits(t.Minute, 2) + u":" + Digits(t.Second, 2);
}

std::u16string InfoRecLine(const TCureDateTime& time, int itemCount, std::u16string_view backupFileName) {
  return InfoRecTimeText(time) + u"," + IntToText(itemCount) + u"," + std::u16string(backupFileName);
}

std::vector<std::u16string> ParseInfoRec(std::string_view ansiBytes) {
  return SplitLines<char16_t>(AnsiToUtf16(ansiBytes));
}

std::string SerializeInfoRec(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += Utf16ToAnsi(line) + "\r\n";
  return bytes;
}

std::unique_ptr<FileLock> LockInfoRec(CureFiles& files, std::u16string_view folder) {
  return files.LockFile(JoinFolderName(folder, std::u16string(kInfoRecName) + u".lock"));
}

bool AppendInfoRecLine(CureFiles& files, std::u16string_view folder, const std::u16string& line) {
  // The lock lives until the function returns, so it covers the read, the change and the write.
  auto lock = LockInfoRec(files, folder);
  if (!lock) return false;
  std::u16string path = JoinFolderName(folder, kInfoRecName);
  std::vector<std::u16string> lines;
  if (files.FileExists(path)) {
    auto bytes = files.ReadAll(path);
    if (!bytes) return false;  // never replace an index we could not read
    lines = ParseInfoRec(*bytes);
  }
  lines.push_back(line);
  return files.WriteAllReplace(path, SerializeInfoRec(lines));
}

int CountBackupChanges(std::string_view bytes) {
  std::u16string text;
  // After an FF FE mark the bytes are read as UTF-16 LE pairs, and an odd last byte is dropped.
  // Without the mark they are read as ANSI.
  if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += char16_t(uint8_t(bytes[i]) | (uint16_t(uint8_t(bytes[i + 1])) << 8));
  } else {
    text = AnsiToUtf16(bytes);
  }
  auto lines = SplitLines<char16_t>(text);
  int blocks = 0;
  bool inBlock = false;
  for (size_t i = 1; i < lines.size(); ++i) {  // line 0 is the header
    bool empty = Trim(lines[i]).empty();
    // A block starts at any non-empty line that follows an empty one, or that comes first after
    // the header. Lines of only whitespace count as empty. For example, header, empty, [k1],
    // value, empty, [k2], value gives 2.
    if (!empty && !inBlock) ++blocks;
    inBlock = !empty;
  }
  return blocks;
}
