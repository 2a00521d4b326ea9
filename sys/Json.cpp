/*
 * Serialises UTF-16 text to JSON in UTF-8. JsonQuote escapes a single string; JsonWriter appends
 * tokens to out_ while a stack of Level records tracks, per open object or array, whether anything
 * was written and whether a key waits for its value. Each value method calls BeforeValue to place
 * commas and check order, then AfterRoot to mark a finished top-level value; misuse throws
 * std::logic_error.
 */
#include "sys/Json.h"

#include <stdexcept>

#include "sys/Text.h"

namespace {

void AppendEscape(std::string& out, unsigned unit) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 15];
}

}  // namespace

std::string JsonQuote(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'"': out += "\\\""; continue;
      case u'\\': out += "\\\\"; continue;
      case u'\b': out += "\\b"; continue;
      case u'\f': out += "\\f"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20) {
      AppendEscape(out, c);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Combines a high and a low surrogate into one code point: D83D DE00 gives 0x10000 + (0x3D
      // << 10) + 0x200 = 0x1F600, written as four UTF-8 bytes.
      AppendUtf8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendEscape(out, c);  // unpaired: keep the unit itself rather than a replacement character
    } else {
      AppendUtf8(out, c);
    }
  }
  out += '"';
  return out;
}

JsonWriter::JsonWriter(bool pretty) : pretty_(pretty) {}

void JsonWriter::NewLine() {
  if (!pretty_) return;
  out_ += '\n';
  // Indents two spaces per open level; compact output gets no line breaks.
  out_.append(stack_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
  if (stack_.empty()) {
    if (wroteRoot_) throw std::logic_error("JsonWriter: a second top-level value");
    return;
  }
  Level& level = stack_.back();
  if (level.scope == Scope::Object) {
    // Inside an object, Key has already written the comma and newline, so the value follows the
    // colon directly.
    if (!level.keyPending) throw std::logic_error("JsonWriter: object value without a key");
    level.keyPending = false;
    return;
  }
  // Array elements after the first are preceded by a comma.
  if (!level.empty) out_ += ',';
  level.empty = false;
  NewLine();
}

void JsonWriter::AfterRoot() {
  if (!stack_.empty()) return;
  wroteRoot_ = true;
  // Pretty output ends with a newline after the top-level value.
  if (pretty_) out_ += '\n';
}

void JsonWriter::Open(Scope scope, char bracket) {
  BeforeValue();
  out_ += bracket;
  stack_.push_back(Level{scope});
}

void JsonWriter::Close(Scope scope, char bracket) {
  // Closing with a key still waiting for its value is refused, as is closing the wrong kind of
  // scope.
  if (stack_.empty() || stack_.back().scope != scope || stack_.back().keyPending)
    throw std::logic_error("JsonWriter: unbalanced close");
  bool empty = stack_.back().empty;
  stack_.pop_back();
  // An empty container closes on the same line, giving {} or [].
  if (!empty) NewLine();
  out_ += bracket;
  AfterRoot();
}

JsonWriter& JsonWriter::BeginObject() {
  Open(Scope::Object, '{');
  return *this;
}
JsonWriter& JsonWriter::EndObject() {
  Close(Scope::Object, '}');
  return *this;
}
JsonWriter& JsonWriter::BeginArray() {
  Open(Scope::Array, '[');
  return *this;
}
JsonWriter& JsonWriter::EndArray() {
  Close(Scope::Array, ']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::u16string_view name) {
  // Also refuses a second key before the first one's value.
  if (stack_.empty() || stack_.back().scope != Scope::Object || stack_.back().keyPending)
    throw std::logic_error("JsonWriter: key outside an object");
  Level& level = stack_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  NewLine();
  out_ += JsonQuote(name);
  out_ += pretty_ ? ": " : ":";
  level.keyPending = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::u16string_view text) {
  BeforeValue();
  out_ += JsonQuote(text);
  AfterRoot();
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  AfterRoot();
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  AfterRoot();
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
  AfterRoot();
  return *this;
}
