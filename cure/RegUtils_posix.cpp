#include "cure/RegUtils.h"

// There is no shell-link object natively: no file is a readable shortcut.
std::optional<std::u16string> ResolveShortcut(std::u16string_view) { return std::u16string(); }
