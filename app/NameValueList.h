#pragma once
// An ordered list of text lines, most of them "name=value". Names are the text before the first "=" and
// compare case-insensitively; the first line of a name wins.
#include <string>
#include <string_view>
#include <vector>

class TNameValueList {
 public:
  TNameValueList() = default;
  TNameValueList(std::initializer_list<std::u16string> lines) : lines_(lines) {}

  void Add(std::u16string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  size_t Count() const { return lines_.size(); }
  const std::u16string& operator[](size_t i) const { return lines_[i]; }
  const std::vector<std::u16string>& Lines() const { return lines_; }

  // Index of the first line with that name, or -1.
  int IndexOfName(std::u16string_view name) const;
  // The value of the first line with that name; false (value untouched) when there is none.
  bool Find(std::u16string_view name, std::u16string& value) const;
  std::u16string Value(std::u16string_view name) const;
  // Sets the first line of that name, or appends one; an empty value removes the line.
  void SetValue(std::u16string_view name, std::u16string_view value);
  static std::u16string NameOf(std::u16string_view line);
  static std::u16string ValueOf(std::u16string_view line);

 private:
  std::vector<std::u16string> lines_;
};
