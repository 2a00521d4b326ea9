/*
 * Implements name lookup over the raw lines of TNameValueList. Each search splits a line at its
 * first "=" on the fly, without trimming, and skips lines that have no "=".
 */
#include "app/NameValueList.h"

#include "sys/Text.h"

std::u16string TNameValueList::NameOf(std::u16string_view line) {
  size_t eq = line.find(u'=');
  // A line without "=" gives an empty name; "a=b=c" splits into "a" and "b=c".
  return eq == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(0, eq));
}

std::u16string TNameValueList::ValueOf(std::u16string_view line) {
  size_t eq = line.find(u'=');
  return eq == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(eq + 1));
}

int TNameValueList::IndexOfName(std::u16string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    size_t eq = lines_[i].find(u'=');
    // The name part is compared untrimmed, so " a=1" does not match "a".
    if (eq != std::u16string::npos && SameText(std::u16string_view(lines_[i]).substr(0, eq), name)) return int(i);
  }
  return -1;
}

bool TNameValueList::Find(std::u16string_view name, std::u16string& value) const {
  int i = IndexOfName(name);
  if (i < 0) return false;
  value = ValueOf(lines_[size_t(i)]);
  return true;
}

std::u16string TNameValueList::Value(std::u16string_view name) const {
  std::u16string value;
  Find(name, value);
  return value;
}

void TNameValueList::SetValue(std::u16string_view name, std::u16string_view value) {
  int i = IndexOfName(name);
  // An empty value deletes only the first line of that name.
  if (value.empty()) {
    if (i >= 0) lines_.erase(lines_.begin() + i);
    return;
  }
  // The line is rebuilt with the name as passed in, so a replaced line takes on the caller's
  // spelling and case.
  std::u16string line = std::u16string(name) + u"=" + std::u16string(value);
  if (i >= 0)
    lines_[size_t(i)] = std::move(line);
  else
    lines_.push_back(std::move(line));
}
