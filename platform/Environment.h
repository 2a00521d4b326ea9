#pragma once
// Environment variables behind a seam, so that native tests decide what %SystemRoot% is.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "sys/Text.h"

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value; nullopt when it is not set. Names ignore case, as on Windows.
  virtual std::optional<std::u16string> Variable(std::u16string_view name) = 0;
  // Every %NAME% of a set variable replaced by its value; unknown names and a lone "%" stay as written
  // (the rule of ExpandEnvironmentStringsW).
  std::u16string Expand(std::u16string_view text);
};

// The process environment (GetEnvironmentVariableW on Windows, getenv natively).
Environment& SystemEnvironment();

// A fixed set of variables for tests.
class MapEnvironment final : public Environment {
 public:
  MapEnvironment() = default;
  MapEnvironment(std::initializer_list<std::pair<const std::u16string, std::u16string>> vars);
  void Set(std::u16string_view name, std::u16string_view value);
  std::optional<std::u16string> Variable(std::u16string_view name) override;

 private:
  std::map<std::u16string, std::u16string> vars_;  // keyed by the upper-case name
};
