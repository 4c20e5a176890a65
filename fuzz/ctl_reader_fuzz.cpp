// Feeds bytes to the krvx.ctl reader as the whole control file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/console.h"
#include "config/config.h"
#include "tests/support/fake_platform.h"
#include "tests/support/test_platform.h"

namespace {

// Serves the bytes as krvx.ctl; what the reader prints stays in memory.
class CtlBytesPlatform : public FakePlatform {
 public:
  explicit CtlBytesPlatform(std::string bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<InputFile> OpenRead(std::string_view path) override {
    if (path != "krvx.ctl") return nullptr;
    return std::make_unique<MemoryInputFile>(bytes_);
  }

 private:
  std::string bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CtlBytesPlatform platform(std::string(reinterpret_cast<const char*>(data), size));
  Console console(platform, false);
  ScopedConsole scoped(console);
  Config config;
  bool ok = LoadConfig(config, platform, "krvx.ctl", 3);
  // A width below 13 always fails the load.
  if (ok && (config.short_desc_read < kMinShortDesc || config.short_desc_write < kMinShortDesc)) {
    __builtin_trap();
  }
  if (config.current_wrap != nullptr || config.current_auto_uue != nullptr) __builtin_trap();
  return 0;
}
