/*
 * Builds the browser command line by putting an address in place of each "%1" of a registered
 * command. InsideQuotes decides whether the substitute needs its own quotes, and QuotedPart
 * escapes it. The file also reads mail fields from name=value lines and checks the registry flag
 * for Simple MAPI.
 */
#include "sys/Shell.h"

#include "sys/RegStrings.h"
#include "sys/Text.h"

namespace {

// Whether position `pos` of a command line lies inside double quotes (a quote after an odd number of
// backslashes is literal and does not count).
bool InsideQuotes(std::u16string_view line, size_t pos) {
  bool inside = false;
  size_t backslashes = 0;
  // Only the characters before pos in the original command are scanned, so addresses already
  // substituted never change the count.
  for (size_t i = 0; i < pos; ++i) {
    if (line[i] == u'\\') {
      ++backslashes;
      continue;
    }
    // After one backslash a quote is literal; after two it toggles, because the backslashes pair
    // off.
    if (line[i] == u'"' && backslashes % 2 == 0) inside = !inside;
    backslashes = 0;
  }
  return inside;
}

// The address as it may stand between quotes; `closing` when a quote follows it.
std::u16string QuotedPart(std::u16string_view address, bool closing) {
  std::u16string out;
  for (char16_t c : address) {
    if (c == u'"')
      out += u"%22";
    else
      out += c;
  }
  if (closing) {
    size_t trailing = 0;
    while (trailing < out.size() && out[out.size() - 1 - trailing] == u'\\') ++trailing;
    out.append(trailing, u'\\');
  }
  return out;
}

}  // namespace

std::optional<std::u16string> BrowserCommandLine(std::u16string_view command, std::u16string_view address) {
  for (char16_t c : address) {
    // Any control character (below 0x20, or 0x7F) refuses the whole address before any command
    // text is built.
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  if (command.find(u"%1") == std::u16string_view::npos)
    return std::u16string(command) + u"  \"" + QuotedPart(address, true) + u"\"";
  std::u16string out;
  size_t i = 0;
  while (i < command.size()) {
    if (command.compare(i, 2, u"%1") != 0) {
      out += command[i++];
      continue;
    }
    if (InsideQuotes(command, i)) {
      // In the command x.exe "%1", the %1 lies inside quotes and a quote follows it, so the
      // address goes in without new quotes and with its trailing backslashes doubled. In x.exe %1
      // it gets quotes of its own.
      bool closing = i + 2 < command.size() && command[i + 2] == u'"';
      out += QuotedPart(address, closing);
    } else {
      out += u'"';
      out += QuotedPart(address, true);
      out += u'"';
    }
    i += 2;
  }
  return out;
}

TMailFields MailFieldsFromLines(const TextList& lines) {
  TMailFields mail;
  mail.To = GetNameValue(lines, u"to");
  mail.Subject = GetNameValue(lines, u"subject");
  mail.Body = GetNameValue(lines, u"body");
  // Numbers are tried from attachment0 upward, and the first empty value ends the list, so a gap
  // drops every attachment after it.
  for (int n = 0;; ++n) {
    std::u16string path = GetNameValue(lines, std::u16string(u"attachment").append(IntToText(n)));
    if (path.empty()) break;
    mail.Attachments.push_back(std::move(path));
  }
  return mail;
}

bool SimpleMapiEnabled(Registry& reg) {
  return ReadRegString(reg, RegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows Messaging Subsystem", u"MAPI",
                       u"") == u"1";
}

bool OpenURLInBrowser(TWindowHandle parent, std::u16string_view address) {
  return OpenURLInBrowser(SystemRegistry(), parent, address);
}
