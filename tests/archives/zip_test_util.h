/*
 * Builds ZIP archives in memory field by field, so that tests can produce both sound ones and ones
 * whose headers disagree with their data. Members are collected through chained calls, and nothing
 * is encoded until Build, which writes the local parts to one string and the directory records to
 * another and then joins them. Small functions beside it read fixture files, compute the CRC and
 * compress content for the builder.
 */
#pragma once
// Helpers of the ZIP tests: fixture paths, host files, and a builder of
// small archives with stored or deflated members.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "archives/crc32.h"
#include "base/little_endian.h"

namespace zip_test {

inline std::filesystem::path Fixture(const std::string& relative) {
  return std::filesystem::path(KORVEX_FIXTURES_DIR) / relative;
}

// A file that cannot be opened gives an empty vector and no error, which callers use as the sign
// that a fixture is absent.
inline std::vector<uint8_t> ReadHostBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline uint32_t Crc(const std::string& s) {
  return ZipCrc32(0, std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

inline std::string RawDeflate(const std::string& s) {
  z_stream z{};
  // The negative window size asks zlib for a raw stream without its header and checksum, the form
  // in which ZIP stores deflated data.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, a single call with Z_FINISH can complete the stream. The string
  // is cut to the real length afterwards.
  std::string out(deflateBound(&z, s.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
  z.avail_in = static_cast<uInt>(s.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Filled by designated initializers, which must follow the order of declaration, so moving a field
// breaks the tests that set several.
struct MemberFields {
  std::string name;
  std::string content;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint16_t flags = 0;
  uint16_t time = 0x0B3A;  // 01:25:52
  // 0x1E81 holds 15 years after 1980, month 4 and day 1.
  uint16_t date = 0x1E81;  // 1995-04-01
  // Overrides of the local header's fields, when set.
  std::optional<uint32_t> local_compressed = std::nullopt;
  // When false, the local header and data are still written, but the directory neither lists nor
  // counts the member.
  bool in_central = true;
};

// Local headers, data (and descriptors for bit 3), central directory, end.
class ZipBytes {
 public:
  ZipBytes& Member(MemberFields member) {
    members_.push_back(std::move(member));
    return *this;
  }
  ZipBytes& Prefix(std::string stub) {
    prefix_ = std::move(stub);
    return *this;
  }
  std::vector<uint8_t> Build() const {
    std::string out = prefix_;
    std::string central;
    uint16_t count = 0;
    for (const MemberFields& m : members_) {
      // Only method 8 is compressed. Any other number is written to the headers as it is, with the
      // content stored unchanged behind them.
      std::string data = m.method == 8 ? RawDeflate(m.content) : m.content;
      uint32_t crc = Crc(m.content);
      bool dd = (m.flags & 0x0008) != 0;
      // Counted from the end of the prefix, so a stub put in front leaves the recorded offsets too
      // small by its length.
      uint32_t offset = static_cast<uint32_t>(out.size() - prefix_.size());
      out += "PK\x03\x04";
      AppendLe16(out, 20);
      AppendLe16(out, m.flags);
      AppendLe16(out, m.method);
      AppendLe16(out, m.time);
      AppendLe16(out, m.date);
      AppendLe32(out, dd ? 0 : crc);
      // An override wins even over the zero that flag bit 3 calls for.
      AppendLe32(out, m.local_compressed.value_or(dd ? 0 : static_cast<uint32_t>(data.size())));
      AppendLe32(out, dd ? 0 : static_cast<uint32_t>(m.content.size()));
      AppendLe16(out, static_cast<uint16_t>(m.name.size()));
      AppendLe16(out, 0);
      out += m.name;
      out += data;
      // The descriptor repeats behind the data what the local header left at zero.
      if (dd) {
        out += "PK\x07\x08";
        AppendLe32(out, crc);
        AppendLe32(out, static_cast<uint32_t>(data.size()));
        AppendLe32(out, static_cast<uint32_t>(m.content.size()));
      }
      if (!m.in_central) continue;
      ++count;
      central += "PK\x01\x02";
      AppendLe16(central, 20);
      AppendLe16(central, 20);
      AppendLe16(central, m.flags);
      AppendLe16(central, m.method);
      AppendLe16(central, m.time);
      AppendLe16(central, m.date);
      // The directory gets the real CRC and sizes in every case, whatever the local header claims.
      AppendLe32(central, crc);
      AppendLe32(central, static_cast<uint32_t>(data.size()));
      AppendLe32(central, static_cast<uint32_t>(m.content.size()));
      AppendLe16(central, static_cast<uint16_t>(m.name.size()));
      // No extra field, no comment, disk 0 and no attributes.
      AppendLe16(central, 0);
      AppendLe16(central, 0);
      AppendLe16(central, 0);
      AppendLe16(central, 0);
      AppendLe32(central, 0);
      AppendLe32(central, offset);
      central += m.name;
    }
    // Taken before the directory is appended, as it must point to the first directory record.
    uint32_t central_offset = static_cast<uint32_t>(out.size() - prefix_.size());
    out += central;
    out += "PK\x05\x06";
    AppendLe16(out, 0);
    AppendLe16(out, 0);
    // The format asks for the count twice, for this disk and for the whole archive; with one disk
    // they are equal.
    AppendLe16(out, count);
    AppendLe16(out, count);
    AppendLe32(out, static_cast<uint32_t>(central.size()));
    AppendLe32(out, central_offset);
    AppendLe16(out, 0);
    return std::vector<uint8_t>(out.begin(), out.end());
  }

 private:
  std::vector<MemberFields> members_;
  std::string prefix_;
};

}  // namespace zip_test
