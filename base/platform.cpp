/*
 * Holds the parts of the file services that need no system call of their own: separator rules, DOS
 * date packing, and file operations built on the virtual OpenRead, OpenWrite and RemoveFile. An
 * implementation that supplies those calls gets working defaults for CopyToNew and OpenWholeFile.
 * Data moves in chunks of up to 64 KB, and the read loops keep two results apart: nullopt is an
 * error, a count of 0 is the end of the file.
 */
#include "base/platform.h"

#include <algorithm>
#include <array>

// A path with no separator, such as "C:", and a mixed one, such as "a/b\c", both give '\'.
char PathSeparatorOf(std::string_view path) {
  return path.find('/') != std::string_view::npos && path.find('\\') == std::string_view::npos
             ? '/'
             : '\\';
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string result(path);
  // An empty path gains a separator too, so the result is never empty.
  if (result.empty() || (result.back() != '\\' && result.back() != '/')) {
    result += PathSeparatorOf(path);
  }
  return result;
}

DosDateTime PackDosDateTime(const LocalTime& t) {
  // 33 in the date field is year 0, month 1, day 1.
  if (t.year < 1980) return {static_cast<uint16_t>((1 << 5) | 1), 0};
  if (t.year > 2107) {
    return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
            static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosDateTime packed;
  // 1995-06-15 gives 15<<9 | 6<<5 | 15 = 7887. The masks keep an oversized month or day from
  // spilling into the neighbouring field.
  packed.date =
      static_cast<uint16_t>(((t.year - 1980) << 9) | ((t.month & 0x0F) << 5) | (t.day & 0x1F));
  // Odd seconds round down: 13:45:31 stores 15 and unpacks as 13:45:30.
  packed.time = static_cast<uint16_t>(((t.hour & 0x1F) << 11) | ((t.minute & 0x3F) << 5) |
                                      ((t.second / 2) & 0x1F));
  return packed;
}

// Fields are not checked: a zero date comes out as 1980 with month 0 and day 0.
LocalTime UnpackDosDateTime(DosDateTime packed) {
  LocalTime t;
  t.year = 1980 + (packed.date >> 9);
  t.month = (packed.date >> 5) & 0x0F;
  t.day = packed.date & 0x1F;
  t.hour = packed.time >> 11;
  t.minute = (packed.time >> 5) & 0x3F;
  t.second = (packed.time & 0x1F) * 2;
  return t;
}

namespace {

class ReadWholeFileBytes : public WholeFile {
 public:
  explicit ReadWholeFileBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view bytes() const override { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

std::unique_ptr<WholeFile> FileSystem::OpenWholeFile(std::string_view path) {
  std::optional<std::string> bytes = ReadWholeFile(*this, path);
  if (!bytes) return nullptr;
  return std::make_unique<ReadWholeFileBytes>(std::move(*bytes));
}

bool FileSystem::CopyToNew(std::string_view from, std::string_view to) {
  std::unique_ptr<InputFile> in = OpenRead(from);
  // A source that cannot be opened returns here, before the old target is touched.
  if (!in) return false;
  (void)RemoveFile(to);
  std::unique_ptr<OutputFile> out = OpenWrite(to, WriteMode::kCreateNew);
  if (!out) return false;
  bool ok = true;
  std::array<char, 65536> chunk;
  while (ok) {
    std::optional<size_t> got = in->Read(chunk);
    if (!got || *got == 0) {
      ok = got.has_value();
      break;
    }
    ok = out->Write(std::string_view(chunk.data(), *got));
  }
  // Close stands first so that it runs after a failed write too; buffered bytes may fail only
  // here.
  ok = out->Close() && ok;
  if (!ok) (void)RemoveFile(to);
  return ok;
}

bool FileHolds(FileSystem& files, std::string_view path, std::span<const std::string_view> pieces) {
  std::unique_ptr<InputFile> file = files.OpenRead(path);
  if (!file) return false;
  size_t piece = 0;
  std::string_view want;  // what is left of pieces[piece]
  if (!pieces.empty()) want = pieces[0];
  // Steps past the pieces used up, empty ones included; false at the end.
  auto next = [&] {
    // A loop, because several empty pieces may follow each other.
    while (want.empty()) {
      if (piece == pieces.size() || ++piece == pieces.size()) return false;
      want = pieces[piece];
    }
    return true;
  };
  std::array<char, 65536> chunk;
  for (;;) {
    std::optional<size_t> got = file->Read(chunk);
    if (!got) return false;
    if (*got == 0) break;
    std::string_view read(chunk.data(), *got);
    while (!read.empty()) {
      // The file has bytes left but the pieces are used up: it is longer.
      if (!next()) return false;
      const size_t n = std::min(read.size(), want.size());
      if (read.substr(0, n) != want.substr(0, n)) return false;
      read.remove_prefix(n);
      want.remove_prefix(n);
    }
  }
  // At the end of the file only empty pieces may remain.
  return !next();
}

std::optional<std::string> ReadWholeFile(FileSystem& files, std::string_view path) {
  std::unique_ptr<InputFile> file = files.OpenRead(path);
  if (!file) return std::nullopt;
  std::string content;
  // Sized once from the file's length; the loop still reads to the real end.
  if (std::optional<uint64_t> size = file->Size(); size && *size < (uint64_t{1} << 31)) {
    content.reserve(static_cast<size_t>(*size));
  }
  std::array<char, 65536> chunk;
  for (;;) {
    std::optional<size_t> got = file->Read(chunk);
    if (!got) return std::nullopt;
    if (*got == 0) break;
    content.append(chunk.data(), *got);
  }
  return content;
}

std::unique_ptr<OutputFile> CreateFreshFile(FileSystem& files, std::string_view path) {
  if (std::unique_ptr<OutputFile> file = files.OpenWrite(path, WriteMode::kCreateNew)) return file;
  // A leftover or a planted entry; the second create says what went wrong.
  (void)files.RemoveFile(path);
  return files.OpenWrite(path, WriteMode::kCreateNew);
}
