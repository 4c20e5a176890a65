// Reads bytes as an extracted FILE_ID.DIZ into description lines and reshapes
// them by a WRAP definition taken from the first bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areas/description.h"
#include "base/console.h"
#include "config/config.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr std::string_view kDizPath = "C:\\TMP\\FILE_ID.DIZ";
constexpr size_t kSettingBytes = 4;

bool IsWrapSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<std::string> Words(const DescLines& lines) {
  std::vector<std::string> words;
  for (const DescLine& line : lines) {
    std::string word;
    for (char c : line.text) {
      if (!IsWrapSpace(c)) {
        word += c;
      } else if (!word.empty()) {
        words.push_back(word);
        word.clear();
      }
    }
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSettingBytes) return 0;
  FakePlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  Config config;
  ResetConfig(config);
  config.desc_kill = {"killed line"};
  WrapDef wrap;
  wrap.check_mode = data[0] & (kCheckAccepted | kCheckNever);
  wrap.strip_mode = (data[0] >> 2) & (kStripA | kStripI | kStripC);
  if (data[0] & 0x20) wrap.leave = "\t\x01\xb0";
  if (data[0] & 0x40) wrap.replace = {{"abc", "x"}, {"  ", "--"}, {"a", "bcd"}, {"\t", ""}};
  wrap.wrap_len = static_cast<uint16_t>(data[1] % 90);
  platform.AddFile(kDizPath, std::string(reinterpret_cast<const char*>(data) + kSettingBytes,
                                         size - kSettingBytes));

  MemoryTally tally;
  DescLines lines = ReadDescFile(kDizPath, config, platform, tally);
  if (platform.HasFile(kDizPath)) __builtin_trap();
  for (const DescLine& line : lines) {
    if (line.text.size() > kDescLineMax || line.text.find('\n') != std::string::npos ||
        line.text == "killed line") {
      __builtin_trap();
    }
  }
  // Empty lines may stay inside a description, not at its end.
  if (!lines.empty() && lines.back().text.empty()) __builtin_trap();

  // The same reshaping with and without re-wrapping: replacing and stripping
  // keep each line's length, and re-wrapping keeps the words in order.
  WrapDef unwrapped = wrap;
  unwrapped.wrap_len = 0;
  DescLines stripped = lines;
  ManipulateDescription(stripped, unwrapped, tally);
  if (stripped.size() != lines.size()) __builtin_trap();
  for (auto a = lines.begin(), b = stripped.begin(); a != lines.end(); ++a, ++b) {
    if (a->text.size() != b->text.size()) __builtin_trap();
  }
  DescLines wrapped = lines;
  ManipulateDescription(wrapped, wrap, tally);
  if (wrap.wrap_len == 0 || !CheckDescription(lines, wrap.check_mode)) {
    if (wrapped.size() != stripped.size()) __builtin_trap();
    return 0;
  }
  if (Words(wrapped) != Words(stripped)) __builtin_trap();
  for (const DescLine& line : wrapped) {
    if (line.text.size() < wrap.wrap_len) continue;
    // Only a word too long for any line may reach the width.
    const size_t first = line.text.view().find_first_not_of(' ');
    if (line.text.find(' ', first) != std::string::npos) __builtin_trap();
  }
  return 0;
}
