// Feeds bytes to the template reader as the lines of a template file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/text_file.h"
#include "lists/template.h"

namespace {

class BytesInput : public InputFile {
 public:
  BytesInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::optional<size_t> Read(std::span<char> buffer) override {
    size_t n = std::min(buffer.size(), size_ - pos_);
    if (n > 0) std::memcpy(buffer.data(), data_ + pos_, n);
    pos_ += n;
    return n;
  }
  std::optional<uint64_t> Size() override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A marker node closes the part it ends.
void CheckEndsWith(const TemplateNodes& nodes, TemplateToken marker) {
  if (!nodes.empty() && nodes.back().token != marker) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextReader reader(std::make_unique<BytesInput>(data, size));
  std::optional<TemplateParts> parts = ParseTemplate(reader);
  if (!parts || parts->after.empty()) __builtin_trap();
  CheckEndsWith(parts->before, TemplateToken::kBegin);
  CheckEndsWith(parts->body, TemplateToken::kEnd);
  if (parts->after.back().token != TemplateToken::kNone) __builtin_trap();
  for (const TemplateNodes* part : {&parts->before, &parts->body, &parts->after}) {
    for (const TemplateNode& node : *part) {
      if (static_cast<size_t>(node.token) >= kTemplateTokenCount) __builtin_trap();
    }
  }
  return 0;
}
