#pragma once
// A JSON document written as it goes, laid out two blanks per level so that
// a person can read it and every run gives the same bytes. Texts come in
// CP437, the board's character set, and leave as UTF-8, as JSON requires.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// TEXT (CP437) as a JSON string, quotes included, appended to OUT: quote and
// backslash escaped, control bytes below 0x20 as escapes, bytes from 0x80 as
// the UTF-8 of their CP437 characters.
void AppendJsonString(std::string& out, std::string_view text);

// Appends to a string the caller empties as it likes. Values inside an
// object each follow a Key; the caller keeps the nesting right.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view name);
  void String(std::string_view text);
  void Number(uint64_t value);
  void Bool(bool value);
  void Null();
  // Ends the document with a line end.
  void Finish() { out_ += '\n'; }

 private:
  // Before a value: the comma after the one before and the line break, or
  // nothing right after a key.
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  std::string& out_;
  std::vector<bool> empty_;  // per open level: nothing in it yet
  bool after_key_ = false;
};
