#pragma once
// The English table built into the program: the current and the default table until a language file
// replaces the current one. Form sections are not part of it: each window's own texts are its defaults.
#include <string_view>

std::u16string_view BuiltInLanguageTable();
