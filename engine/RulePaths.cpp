/*
 * Turns command lines, folder paths and comma-separated rule text into the paths and pieces the
 * scan rules check. CommandFileExists strips a command down to its program file, expands a leading
 * variable with ExpandLeadingVariable, and only then asks the FileSystem whether the file is
 * there. FolderOfPathExists and FolderIsLink ask the FileSystem about folders, while
 * ParseCommaText splits text without touching the disk. No function keeps state between calls.
 */
#include "engine/RulePaths.h"

#include "sys/PathUtils.h"
#include "sys/Text.h"

std::u16string ExpandLeadingVariable(std::u16string_view text, Environment& env) {
  TextList pieces;
  SplitText(text, u"%", pieces);
  // With fewer than two percent signs nothing is expanded: "C:\a.exe" and "%A" both come back as
  // they are.
  if (pieces.size() < 3) return std::u16string(text);
  // "%WINDIR%\a.exe" splits into "", "WINDIR" and "\a.exe", giving WINDIR's value followed by
  // "\a.exe", or just "\a.exe" when WINDIR is not set.
  return env.Variable(pieces[1]).value_or(std::u16string()) + pieces[2];
}

namespace {
// Cuts the text after the first `c`, keeping `c`.
void CutAfter(std::u16string& text, char16_t c) {
  size_t pos = text.find(c);
  if (pos != std::u16string::npos) text.resize(pos + 1);
}
}  // namespace

bool CommandFileExists(std::u16string_view command, std::u16string& path, FileSystem& fs, Environment& env) {
  // Only the text before the first comma counts, so "rundll32.exe x.dll,Entry" becomes
  // "rundll32.exe x.dll".
  std::u16string text(command.substr(0, command.find(u',')));
  // Upper-casing lets the runner's name be found in any case, so the path handed back is
  // upper-case.
  text = UpperText(text);
  // The ".EXE" form goes first, because removing "RUNDLL32" first would leave ".EXE" in front of
  // the library's name.
  text = Trim(ReplaceAll(text, u"RUNDLL32.EXE", u""));
  text = Trim(ReplaceAll(text, u"RUNDLL32", u""));
  std::u16string folder = FolderPart(text);
  std::u16string file = FileNamePart(text);
  // Arguments follow the file name, so cutting after its closing quote and then after its first
  // blank drops them; the kept character is stripped below.
  CutAfter(file, u'"');
  CutAfter(file, u' ');
  CutAfter(file, u',');
  path = Trim(ExpandLeadingVariable(ReplaceAll(folder + file, u"\"", u""), env));
  // A command that reduces to nothing counts as missing without any disk access.
  return !path.empty() && fs.FileExists(path);
}

bool FolderOfPathExists(std::u16string_view path, FileSystem& fs) {
  std::u16string folder = ReplaceAll(FolderPart(path), u"\"", u"");
  // A path with no folder part gives false without asking the file system.
  return !folder.empty() && fs.FolderExists(folder);
}

TextList ParseCommaText(std::u16string_view text) {
  TextList list;
  // Text taken from a buffer ends at its first NUL character.
  text = text.substr(0, text.find(u'\0'));
  // Past the end nothing is blank, so every skipping loop stops at the end of the text.
  auto blank = [&](size_t i) { return i < text.size() && text[i] >= 1 && text[i] <= u' '; };
  size_t p = 0;
  while (blank(p)) ++p;
  while (p < text.size()) {
    std::u16string piece;
    if (text[p] == u'"') {
      // Quoted: up to the closing quote; "" inside stands for one quote; an unclosed quote takes the rest.
      ++p;
      while (p < text.size()) {
        if (text[p] == u'"') {
          if (p + 1 < text.size() && text[p + 1] == u'"') {
            piece += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        piece += text[p++];
      }
    } else {
      size_t start = p;
      while (p < text.size() && text[p] > u' ' && text[p] != u',') ++p;
      piece = std::u16string(text.substr(start, p - start));
    }
    list.push_back(std::move(piece));
    while (blank(p)) ++p;
    if (p < text.size() && text[p] == u',') {
      // A comma in last place adds the empty piece here, because the outer loop ends right after:
      // "a," gives a and "".
      if (p + 1 == text.size()) list.emplace_back();
      // One comma and the blanks after it are skipped. In "a,,b" the second comma then starts an
      // empty unquoted piece, which gives a, "" and b.
      do {
        ++p;
      } while (blank(p));
    }
  }
  return list;
}

bool FolderIsLink(std::u16string_view folder, FileSystem& fs) {
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
  auto entry = fs.Entry(folder);
  // A folder the file system does not find is not a link.
  return entry && entry->IsReparsePoint();
}
