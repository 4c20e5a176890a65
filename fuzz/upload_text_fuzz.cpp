// Reads bytes as the text of an upload: cut at Ctrl-Z and before a SAUCE
// record, then brought to CP437.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/upload_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view body = UploadTextBody(text);
  if (text.substr(0, body.size()) != body) __builtin_trap();
  if (body.find('\x1A') != std::string_view::npos) __builtin_trap();

  // A character never grows: the ellipsis is as long in UTF-8 as its "...".
  const std::string cp437 = Utf8ToCp437(body);
  if (cp437.size() > body.size()) __builtin_trap();
  if (cp437.find('\x1A') != std::string::npos) __builtin_trap();
  if (UploadTextToCp437(text) != cp437) __builtin_trap();
  return 0;
}
