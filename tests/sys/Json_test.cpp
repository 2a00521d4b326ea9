/*
 * Tests of JSON output: JsonQuote's escaping and UTF-8 conversion, JsonWriter producing compact
 * and indented text through chained calls, and JsonWriter refusing calls that would make invalid
 * JSON by throwing std::logic_error. Complete reports whether every opened object or array has
 * been closed around one top-level value.
 */
#include <stdexcept>

#include "support/TestSupport.h"
#include "sys/Json.h"

namespace {

TEST(Json, QuoteEscapesAndKeepsLoneSurrogates) {
  struct Case {
    std::u16string text;
    std::string expected;
  };
  // 0xD83D is followed by 'b' rather than a low surrogate, and 0xDE00 ends the text, so neither
  // unit has a partner.
  const std::u16string lone = std::u16string(u"a") + char16_t(0xD83D) + u"b" + char16_t(0xDE00);
  for (const Case& c : {
           Case{u"plain", "\"plain\""},
           Case{u"q\"b\\s/", "\"q\\\"b\\\\s/\""},
           Case{u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
           Case{std::u16string(u"\x01\x1f", 2) + char16_t(0), "\"\\u0001\\u001f\\u0000\""},
           Case{u"\u00E4\u4E2D\U0001F600", "\"\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80\""},
           Case{lone, "\"a\\ud83db\\ude00\""},  // unpaired units stay recoverable
           Case{std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800), "\"\\udc00\\ud800\""},  // reversed pair
       }) {
    EXPECT_EQ(JsonQuote(c.text), c.expected);
  }
}

TEST(Json, CompactDocument) {
  JsonWriter w;
  // -9007199254740993 is −(2^53 + 1), which a double cannot hold, so matching text shows that
  // integers are written without passing through floating point.
  w.BeginObject()
      .Field(u"name", u"x")
      .Field(u"n", int64_t(-9007199254740993))
      .Field(u"ok", true)
      .Key(u"none")
      .Null()
      .Key(u"list")
      .BeginArray()
      .Int(1)
      .String(u"two")
      .BeginObject()
      .EndObject()
      .BeginArray()
      .EndArray()
      .EndArray()
      .EndObject();
  EXPECT_TRUE(w.Complete());
  EXPECT_EQ(w.Text(), R"({"name":"x","n":-9007199254740993,"ok":true,"none":null,"list":[1,"two",{},[]]})");
}

TEST(Json, PrettyDocument) {
  JsonWriter w(true);
  w.BeginObject().Field(u"a", 1).Key(u"b").BeginArray().Bool(false).Int(2).EndArray().Key(u"c").BeginObject();
  EXPECT_FALSE(w.Complete());
  w.EndObject().EndObject();
  EXPECT_TRUE(w.Complete());
  // Two-space indents, ": " after keys, an empty object kept as "{}" on one line, and a final
  // newline.
  EXPECT_EQ(w.Text(), "{\n  \"a\": 1,\n  \"b\": [\n    false,\n    2\n  ],\n  \"c\": {}\n}\n");
}

TEST(Json, MisuseIsRefused) {
  {
    JsonWriter w;
    w.BeginObject();
    EXPECT_THROW(w.Int(1), std::logic_error);  // value without key
  }
  {
    JsonWriter w;
    w.BeginArray();
    EXPECT_THROW(w.Key(u"k"), std::logic_error);
    EXPECT_THROW(w.EndObject(), std::logic_error);
  }
  {
    JsonWriter w;
    w.BeginObject().Key(u"k");
    EXPECT_THROW(w.EndObject(), std::logic_error);  // key without value
  }
  {
    JsonWriter w;
    // A single bare value is already a whole document, so any further value is refused.
    w.Int(1);
    EXPECT_TRUE(w.Complete());
    EXPECT_THROW(w.Int(2), std::logic_error);
  }
}

}  // namespace
