#pragma once
// A small streaming JSON writer for the command-line tool's machine-readable output. Text arrives as
// UTF-16 and leaves as UTF-8; an unpaired surrogate (possible in registry names) is written as its
// \uXXXX escape, so the exact name can still be recovered from the output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  explicit JsonWriter(bool pretty = false);

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // Inside an object every value is preceded by its key.
  JsonWriter& Key(std::u16string_view name);
  JsonWriter& String(std::u16string_view text);
  JsonWriter& Int(int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // Key and value in one call.
  JsonWriter& Field(std::u16string_view name, std::u16string_view text) { return Key(name).String(text); }
  JsonWriter& Field(std::u16string_view name, const char16_t* text) { return Key(name).String(text); }
  JsonWriter& Field(std::u16string_view name, int64_t value) { return Key(name).Int(value); }
  JsonWriter& Field(std::u16string_view name, int value) { return Key(name).Int(value); }
  JsonWriter& Field(std::u16string_view name, bool value) { return Key(name).Bool(value); }

  // True once exactly one complete value has been written.
  bool Complete() const { return stack_.empty() && wroteRoot_; }
  // The UTF-8 text written so far (pretty output ends with a line break once complete).
  const std::string& Text() const { return out_; }

 private:
  enum class Scope { Object, Array };
  struct Level {
    Scope scope;
    bool empty = true;
    bool keyPending = false;
  };
  void BeforeValue();
  void Open(Scope scope, char bracket);
  void Close(Scope scope, char bracket);
  void NewLine();
  void AfterRoot();

  bool pretty_;
  bool wroteRoot_ = false;
  std::vector<Level> stack_;
  std::string out_;
};

// A JSON string literal (with its quotes) of the text, in UTF-8.
std::string JsonQuote(std::u16string_view text);
