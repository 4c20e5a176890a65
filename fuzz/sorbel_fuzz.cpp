// SORBEL.CTL and the ALLFIX area file: the bytes up to the first NUL are the
// control file, the rest is the area file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/console.h"
#include "base/platform_posix.h"
#include "converter/sorbel.h"

namespace {

// Splits each input in two, reads the front into a SorbelConfig with ReadCTL and runs Convert over
// the rest under that configuration. Both results are ignored, so an input counts only if it
// crashes or hangs the code. Input comes from memory, while console and converter output is
// dropped.
constexpr ConverterFlavour kFuzzFlavour = {"Sorbel/2", "fuzz", true, "", ""};

class QuietPlatform : public PosixPlatform {
 public:
  void WriteStdout(std::string_view) override {}
  void FlushStdout() override {}
  bool StdoutIsTerminal() override { return false; }
};

class BytesFile : public InputFile {
 public:
  BytesFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Returns 0 once pos_ reaches size_, which marks the end of the data. With 2500 bytes left and a
  // large buffer, the calls return 1000, 1000, 500 and then 0.
  std::optional<size_t> Read(std::span<char> buffer) override {
    // Odd-sized reads, so records are joined from pieces.
    size_t n = std::min({buffer.size(), size_ - pos_, size_t{1000}});
    std::memcpy(buffer.data(), data_ + pos_, n);
    pos_ += n;
    return n;
  }
  std::optional<uint64_t> Size() override { return size_; }

 private:
  // Borrowed, not copied: the fuzzer's buffer must outlive the reader, and it does for the length
  // of one call.
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class NullOutput : public OutputFile {
 public:
  bool Write(std::string_view) override { return true; }
  bool Flush() override { return true; }
  bool Sync() override { return true; }
  bool Close() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietPlatform platform;
  // Static, so the pointer given to SetConsole stays valid between inputs.
  static Console console(platform, false);
  SetConsole(&console);

  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t ctl_size = nul ? static_cast<size_t>(nul - data) : size;
  // Without a NUL the area file is empty. With 10 bytes and a NUL at index 4, the control file is
  // bytes 0 to 3 and the area file the 5 bytes from index 5.
  size_t area_start = nul ? ctl_size + 1 : size;

  SorbelConfig cfg;
  TextReader ctl(std::make_unique<BytesFile>(data, ctl_size));
  (void)ReadCTL(ctl, cfg);

  BytesFile areas(data + area_start, size - area_start);
  TextWriter out(std::make_unique<NullOutput>());
  (void)Convert(cfg, kFuzzFlavour, areas, out);
  return 0;
}
