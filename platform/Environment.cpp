/*
 * Expands %NAME% references through whatever Variable lookup the subclass gives, and provides a
 * map-backed environment that matches names regardless of case by storing them upper-cased.
 */
#include "platform/Environment.h"

std::u16string Environment::Expand(std::u16string_view text) {
  std::u16string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find(u'%', pos);
    if (open == std::u16string_view::npos) break;
    size_t close = text.find(u'%', open + 1);
    // An opening "%" with no closing one ends the scan, and the rest is copied as written.
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    std::u16string_view name = text.substr(open + 1, close - open - 1);
    std::optional<std::u16string> value = name.empty() ? std::nullopt : Variable(name);
    if (value) {
      out += *value;
      pos = close + 1;
    } else {
      // Not a variable: keep the first "%" and look again from the second one.
      out.append(text.substr(open, close - open));
      // Example: with A set, "50%%A%" first keeps "50%", then from the second "%" finds "%A%" and
      // expands it.
      pos = close;
    }
  }
  out.append(text.substr(pos));
  return out;
}

MapEnvironment::MapEnvironment(std::initializer_list<std::pair<const std::u16string, std::u16string>> vars) {
  for (auto& [name, value] : vars) Set(name, value);
}

void MapEnvironment::Set(std::u16string_view name, std::u16string_view value) {
  vars_[UpperText(name)] = std::u16string(value);
}

std::optional<std::u16string> MapEnvironment::Variable(std::u16string_view name) {
  auto it = vars_.find(UpperText(name));
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}
