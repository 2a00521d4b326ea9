#pragma once
// The default browser and the e-mail program.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "sys/Process.h"
#include "sys/TextUtils.h"

// The browser command line for an address: every "%1" of the registered command becomes the address, or
// the address is appended after two spaces. The address always ends up as exactly one quoted argument: a
// double quote in it is written as %22, backslashes before the closing quote are doubled, and it is
// quoted unless the "%1" already stands inside quotes. An address with control characters is refused.
std::optional<std::u16string> BrowserCommandLine(std::u16string_view command, std::u16string_view address);

// Opens the address with the command under HKEY_CLASSES_ROOT "HTTP\shell\open\command", or through the
// shell when none is registered. False when the browser could not be started or the address is refused.
bool OpenURLInBrowser(Registry& reg, TWindowHandle parent, std::u16string_view address);
bool OpenURLInBrowser(TWindowHandle parent, std::u16string_view address);

// The e-mail composer's fields, read from name=value lines "to", "subject", "body" and "attachment0",
// "attachment1", ... (counting stops at the first missing or empty number).
struct TMailFields {
  std::u16string To;
  std::u16string Subject;
  std::u16string Body;
  TextList Attachments;
};
TMailFields MailFieldsFromLines(const TextList& lines);

// Simple MAPI may be loaded only when the machine says a MAPI client is installed.
bool SimpleMapiEnabled(Registry& reg);

inline constexpr char16_t kNoEmailProgramText[] =
    u"There is no email program associated to perform this operation, or the email account setup isn't "
    u"completed. Please install an email program or complete the email account creation first and try again.";

// Opens the mail program's compose window through Simple MAPI. When no mail program can be reached a
// message box with the caption "Email" says so. Returns MAPISendMail's result, or the failed logon's
// (non-zero on failure).
int SendMailByMapi(TWindowHandle parent, const TextList& lines);
