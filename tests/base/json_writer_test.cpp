/*
 * Checks that CP437 text and nested values come out as indented UTF-8 JSON. AppendJsonString does
 * the quoting and is tested alone with a table of cases. JsonWriter appends to a string that the
 * caller owns and places commas, line breaks and indentation itself from the order of the calls.
 * In an object, each value follows its Key.
 */
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct EscapeCase {
  const char* name;
  // A std::string and not a char pointer, because one case contains a NUL byte and is built with
  // an explicit length.
  std::string cp437;
  std::string json;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, WritesAQuotedUtf8String) {
  // Starts with text already in it, to show that the function appends and does not overwrite.
  std::string out = "x";
  AppendJsonString(out, GetParam().cp437);
  EXPECT_EQ(out, "x" + GetParam().json);
}

// Input bytes are always read as CP437: 0x82 becomes U+00E9, written as C3 A9. Text that is
// already UTF-8 gets converted again, so C3 A9 comes out as two other characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscapeTest,
    ::testing::Values(
        EscapeCase{"Empty", "", "\"\""},
        EscapeCase{"PlainAscii", "PKZIP 2.04g (C) 1993", "\"PKZIP 2.04g (C) 1993\""},
        EscapeCase{"Quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
        EscapeCase{"Backslash", "C:\\MAX\\", "\"C:\\\\MAX\\\\\""},
        EscapeCase{"SlashStaysAsItIs", "a/b", "\"a/b\""},
        EscapeCase{"ShortEscapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        // NUL, the level mark 0x04, ESC and 0x1F: no PC glyph, an escape.
        EscapeCase{"OtherControlBytes", std::string("\x00\x04\x1B\x1F", 4),
                   "\"\\u0000\\u0004\\u001B\\u001F\""},
        EscapeCase{"DeleteIsNoControlForJson", "\x7F", "\"\x7F\""},
        EscapeCase{"AccentedLetters", "caf\x82 \x81", "\"caf\xC3\xA9 \xC3\xBC\""},
        EscapeCase{"BoxDrawing", "\xC9\xCD\xBB", "\"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\""},
        EscapeCase{"LastByte", "\xFF", "\"\xC2\xA0\""},
        EscapeCase{"Utf8BytesAreTakenAsCp437", "\xC3\xA9", "\"\xE2\x94\x9C\xE2\x8C\x90\""}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

TEST(JsonWriterTest, NestsWithTwoBlanksPerLevel) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("name");
  json.String("A\x82");
  json.Key("size");
  // The largest 64-bit value must appear digit for digit; passing through a double would round it.
  json.Number(18446744073709551615u);
  json.Key("flags");
  json.BeginArray();
  json.Bool(true);
  json.Bool(false);
  json.Null();
  json.EndArray();
  json.Key("records");
  json.BeginArray();
  json.BeginObject();
  json.Key("lines");
  json.BeginArray();
  // An array or object closed without content stays on one line as [] or {}.
  json.EndArray();
  json.EndObject();
  json.BeginObject();
  json.EndObject();
  json.EndArray();
  json.EndObject();
  // Adds the final line break; the tests below leave it out, and their text ends at the closing
  // bracket.
  json.Finish();
  EXPECT_EQ(out,
            "{\n"
            "  \"name\": \"A\xC3\xA9\",\n"
            "  \"size\": 18446744073709551615,\n"
            "  \"flags\": [\n"
            "    true,\n"
            "    false,\n"
            "    null\n"
            "  ],\n"
            "  \"records\": [\n"
            "    {\n"
            "      \"lines\": []\n"
            "    },\n"
            "    {}\n"
            "  ]\n"
            "}\n");
}

// The caller hands the text on in pieces and empties it between them.
TEST(JsonWriterTest, GoesOnAfterTheCallerEmptiedTheText) {
  std::string out;
  std::string whole;
  JsonWriter json(out);
  json.BeginArray();
  json.Number(1);
  whole += out;
  out.clear();
  // The comma must come from the writer's own state, since the string is empty now and shows no
  // earlier element. The first piece is "[\n  1", the second ",\n  2\n]".
  json.Number(2);
  json.EndArray();
  whole += out;
  EXPECT_EQ(whole, "[\n  1,\n  2\n]");
}

TEST(JsonWriterTest, KeysAreEscapedToo) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a\"b");
  json.Number(0);
  json.EndObject();
  EXPECT_EQ(out, "{\n  \"a\\\"b\": 0\n}");
}

}  // namespace
