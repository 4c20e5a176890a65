// Feeds bytes to the template reader as the lines of a template file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/text_file.h"
#include "support/test_platform.h"
#include "templates/template.h"

namespace {

// A marker node closes the part it ends.
void CheckEndsWith(const TemplateNodes& nodes, TemplateToken marker) {
  // An empty part passes, so only a part that holds nodes must have the marker as its last one.
  if (!nodes.empty() && nodes.back().token != marker) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextReader reader(
      std::make_unique<MemoryInputFile>(std::string(reinterpret_cast<const char*>(data), size)));
  std::optional<TemplateParts> parts = ParseTemplate(reader);
  // Parsing has to succeed on any bytes, and the last part must hold at least one node, which the
  // back() call below relies on.
  if (!parts || parts->after.empty()) __builtin_trap();
  CheckEndsWith(parts->before, TemplateToken::kBegin);
  CheckEndsWith(parts->body, TemplateToken::kEnd);
  if (parts->after.back().token != TemplateToken::kNone) __builtin_trap();
  for (const TemplateNodes* part : {&parts->before, &parts->body, &parts->after}) {
    for (const TemplateNode& node : *part) {
      // The count is one past the highest valid token, so a token equal to it traps too.
      if (static_cast<size_t>(node.token) >= kTemplateTokenCount) __builtin_trap();
    }
  }
  return 0;
}
