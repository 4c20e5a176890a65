/*
 * Feeds RAR5 archives, most of them built in memory, to the RAR5 walk and to the two description
 * operations, and checks status, member names and log lines. Walk, Find and Has each wrap a byte
 * source, make one call and hand back plain values, which the tables of cases compare with what
 * they expect. Find is also run on an older-format archive with the same members, so that both
 * formats are held to equal output. Two sweeps cut good archives at one length after another. At
 * the end bsdtar extracts what the builder wrote, which checks the builder against a reader other
 * than the one under test.
 */
#include "archives/rar5_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archives/rar_messages.h"
#include "archives/rar_reader.h"
#include "base/log.h"
#include "base/platform_posix.h"
#include "support/le_bytes.h"
#include "support/rar5_builder.h"
#include "support/rar_builder.h"
#include "support/rar_log_capture.h"
#include "support/temp_dir.h"

namespace {

using S = RarWalkStatus;
using H = RarHasDescriptionResult;

// The search list Find and Has fall back on; a test that needs other names or a mask passes its
// own.
const std::vector<std::string> kDiz = {"FILE_ID.DIZ"};

// On a failure status, names still holds the members visited before the damage, which is how the
// tables tell where a walk gave up.
struct Walked {
  RarWalkStatus status;
  std::vector<std::string> names;
};

// The visitor always continues, so kStopped is not expected from here. Each name becomes a string
// of its own during the visit, and the walk is over before the return, so a caller may pass a
// temporary such as Main() + a.
Walked Walk(std::string_view bytes) {
  MemoryByteSource src(bytes);
  Walked w;
  w.status = WalkRar5(src, [&](const Rar5Member& m) {
    w.names.emplace_back(m.name);
    return RarVisit::kContinue;
  });
  return w;
}

// A test name out of a row's description.
template <class Info>
std::string RowName(const Info& info) {
  std::string name = info.param.what;
  for (char& ch : name) {
    // GoogleTest takes letters, digits and underscores in a test name, so "HEAD_SIZE of 1" becomes
    // HEAD_SIZE_of_1. The cast matters because isalnum is undefined for a negative char.
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// A record of type 0x01 marks a file as encrypted. Its body is filler, 48 times E, so the rows
// that use it rest on the record's type and not on usable key fields.
std::string Encrypted() { return Rar5ExtraRecord(0x01, std::string(48, 'E')); }

// The marker is 8 bytes long and differs from the older one in its seventh byte. The last check
// gives the first 7 of the 8, which must not be enough.
TEST(Rar5ReaderTest, Marker) {
  auto bytes = [](std::string_view s) {
    // The span only borrows the bytes. The archives passed in below are temporaries that live
    // until the end of the full expression, long enough for the call that reads them.
    return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_TRUE(StartsWithRar5Marker(bytes(Rar5Bytes().Main().Build())));
  EXPECT_FALSE(StartsWithRar5Marker(bytes(RarBytes().Main().Build())));
  EXPECT_FALSE(StartsWithRar5Marker(bytes(std::string_view("Rar!\x1A\x07\x01", 7))));
}

TEST(Rar5ReaderTest, VintOfTheWriter) {
  // The expected string is built by count, because a "\0" literal would turn into an empty string.
  EXPECT_EQ(Rar5Vint(0), std::string(1, '\0'));
  EXPECT_EQ(Rar5Vint(0x7F), "\x7F");
  // Seven bits go into each byte, lowest first, and the top bit says that another byte follows.
  // 0x80 has its low seven bits clear, so it gives 0x80 and then 0x01.
  EXPECT_EQ(Rar5Vint(0x80), "\x80\x01");
  EXPECT_EQ(Rar5Vint(0x3FFF), "\xFF\x7F");
  // Nine bytes carry 63 bits, which leaves one bit of the 64 for a tenth byte.
  EXPECT_EQ(Rar5Vint(UINT64_MAX), std::string(9, '\xFF') + "\x01");
}

TEST(Rar5ReaderTest, FieldsOfAFileHeader) {
  const std::string archive = Rar5Bytes()
                                  .Main()
                                  .File({.name = "docs/FILE_ID.DIZ",
                                         .data = "Hello",
                                         .attributes = 0x21,
                                         .mtime = 0x12345678,
                                         .host_os = 1})
                                  .End()
                                  .Build();
  MemoryByteSource src(archive);
  std::vector<Rar5Member> seen;
  // Strings of their own, filled during the visit, so the checks after the walk don't depend on
  // how long the text behind m.name and m.base_name lives.
  std::string name, base;
  EXPECT_EQ(WalkRar5(src,
                     [&](const Rar5Member& m) {
                       seen.push_back(m);
                       name = m.name;
                       base = m.base_name;
                       return RarVisit::kContinue;
                     }),
            S::kEnd);
  ASSERT_EQ(seen.size(), 1u);
  const Rar5Member& m = seen[0];
  // The 8 header bytes are four of CRC and one each for size, type, header flags and archive
  // flags, so the file header starts at 16.
  EXPECT_EQ(m.header_offset, 8u + 8u);  // marker, then a main header of 8 bytes
  EXPECT_EQ(m.data_size, 5u);
  EXPECT_EQ(m.unpacked_size, 5u);
  EXPECT_EQ(m.attributes, 0x21u);
  EXPECT_EQ(m.mtime, 0x12345678u);
  EXPECT_EQ(m.data_crc, 0xF7D18982u);  // CRC-32 of "Hello"
  EXPECT_EQ(m.host_os, 1u);
  EXPECT_FALSE(m.encrypted);
  EXPECT_EQ(name, "docs/FILE_ID.DIZ");
  EXPECT_EQ(base, "FILE_ID.DIZ");
}

// --- The walk over built archives ---

struct WalkCase {
  const char* what;
  std::string bytes;
  RarWalkStatus status;
  // Members visited before the walk ended, in archive order; service headers and unknown types
  // leave no entry.
  std::vector<std::string> names;
};

// GoogleTest finds this through the argument's namespace and prints the description of a failing
// row in place of its raw archive bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

// The marker and a plain main header, 16 bytes, the start for most rows. Rows that need a special
// main header write Rar5Marker() and their own Header(1, ...) instead.
std::string Main() { return Rar5Bytes().Main().Build(); }

// One header and its data area without a marker, so results can be joined with + in any order.
// With header_type 3 the same fields make a service header.
std::string FileHeader(const Rar5FileFields& f) { return Rar5Bytes().File(f).Build(); }

// The status names the part that failed. Damage in the first header after the marker gives
// kMainHeaderCorrupt, and damage in a file header gives kFileHeaderCorrupt. A service header, a
// HEAD_SIZE that can't be used or a second main header gives kBlockCorrupt.
std::vector<WalkCase> WalkCases() {
  const std::string a = FileHeader({.name = "A.TXT", .data = "aaa"});
  const std::string b = FileHeader({.name = "B.TXT", .data = "b"});
  const std::string end = Rar5Bytes().End().Build();
  std::string bad_main = Main();
  // The main header starts at offset 8, after the marker, and its CRC fills offsets 8 to 11.
  bad_main[9] ^= 1;  // a bit of the main header's CRC
  std::string bad_file = a;
  // There is no marker in front here, so offsets 0 to 3 are the CRC and 4 is HEAD_SIZE. The type
  // byte after it still says file, hence the file header status in the row that uses this.
  bad_file[4] ^= 0x01;  // HEAD_SIZE no longer matches its CRC
  // Some numbers behind the rows: archive flags 3 announce a volume number, given as 5, while
  // flags 2 with nothing after them leave it missing. A data_size of 4 over "aaa" is one byte too
  // many, and 3 just fits. The extra record "\x05\x01" claims 5 bytes where one is left. Eleven
  // bytes of 0x80 never end a vint, and a 64-bit value needs ten at most. HEAD_SIZE may take three
  // bytes, so a fourth is damage.
  return {
      {"two files and the end", Main() + a + b + end, S::kEnd, {"A.TXT", "B.TXT"}},
      {"no end header", Main() + a, S::kEnd, {"A.TXT"}},
      {"bytes after the end header are not read", Main() + a + end + "garbage", S::kEnd, {"A.TXT"}},
      {"marker only", Rar5Bytes().Raw("Rar!\x1A\x07\x01\x00").Build(), S::kMainHeaderCorrupt, {}},
      {"main header CRC wrong", bad_main + a, S::kMainHeaderCorrupt, {}},
      {"a file header first", Rar5Marker() + a, S::kMainHeaderCorrupt, {}},
      {"main header with a volume number",
       Rar5Bytes().Raw(Rar5Marker()).Header(1, 0, "\x03\x05").Build() + a,
       S::kEnd,
       {"A.TXT"}},
      {"main header whose volume number is missing",
       Rar5Bytes().Raw(Rar5Marker()).Header(1, 0, "\x02").Build() + a,
       S::kMainHeaderCorrupt,
       {}},
      {"encrypted headers",
       Rar5Bytes().Raw(Rar5Marker()).Encryption().Raw(std::string(64, 'x')).Build(),
       S::kHeadersEncrypted,
       {}},
      {"file header CRC wrong", Main() + a + bad_file, S::kFileHeaderCorrupt, {"A.TXT"}},
      {"file header CRC given wrong",
       Main() + FileHeader({.name = "A.TXT", .head_crc = 0x12345678}),
       S::kFileHeaderCorrupt,
       {}},
      {"data area past the end",
       Main() + FileHeader({.name = "A.TXT", .data = "aaa", .data_size = 4}),
       S::kFileHeaderCorrupt,
       {}},
      {"data area just fits",
       Main() + FileHeader({.name = "A.TXT", .data = "aaa", .data_size = 3}),
       S::kEnd,
       {"A.TXT"}},
      {"name longer than the header",
       Main() + Rar5Bytes()
                    .Header(2, 0,
                            "\x00\x00\x20\x00\x00\x09"
                            "A.TXT")
                    .Build(),
       S::kFileHeaderCorrupt,
       {}},
      {"extra area larger than the header",
       Main() + Rar5Bytes()
                    .RawHeader(std::string("\x02\x01\x40\x00\x00\x20\x00\x00\x01"
                                           "A",
                                           9))
                    .Build(),
       S::kFileHeaderCorrupt,
       {}},
      {"extra record larger than the extra area",
       Main() + FileHeader({.name = "A.TXT", .extra = "\x05\x01"}),
       S::kFileHeaderCorrupt,
       {}},
      {"extra record of size 0",
       Main() + FileHeader({.name = "A.TXT", .extra = std::string(1, '\0')}),
       S::kFileHeaderCorrupt,
       {}},
      {"a vint of 11 bytes in a file header",
       Main() + Rar5Bytes().Header(2, 0, std::string(11, '\x80')).Build(),
       S::kFileHeaderCorrupt,
       {}},
      {"HEAD_SIZE of 4 bytes", Main() + Le32Bytes(0) + "\x80\x80\x80\x01", S::kBlockCorrupt, {}},
      {"HEAD_SIZE of 1", Main() + Le32Bytes(0) + "\x01\x02", S::kBlockCorrupt, {}},
      {"a second main header",
       Main() + Rar5Bytes().Header(1, 0, std::string(1, '\0')).Build() + a,
       S::kBlockCorrupt,
       {}},
      {"service header skipped with its data",
       Main() + FileHeader({.name = "CMT", .data = "comment", .header_type = 3}) + a + end,
       S::kEnd,
       {"A.TXT"}},
      {"service header CRC wrong",
       Main() + FileHeader({.name = "CMT", .header_type = 3, .head_crc = 1}) + a,
       S::kBlockCorrupt,
       {}},
      {"unknown header type skipped",
       Main() + Rar5Bytes().Header(9, 2, "", "", "data").Build() + a,
       S::kEnd,
       {"A.TXT"}},
      {"a name with a NUL ends there",
       Main() + FileHeader({.name = std::string("A.TXT\0.EXE", 10)}),
       S::kEnd,
       {"A.TXT"}},
  };
}

class Rar5WalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Rar5WalkTest, Walk) {
  const WalkCase& c = GetParam();
  Walked w = Walk(c.bytes);
  EXPECT_EQ(w.status, c.status);
  EXPECT_EQ(w.names, c.names);
}

// Row names must stay unique after RowName has replaced the punctuation; two descriptions that
// differ in nothing else would clash at registration.
INSTANTIATE_TEST_SUITE_P(Built, Rar5WalkTest, ::testing::ValuesIn(WalkCases()),
                         RowName<::testing::TestParamInfo<WalkCase>>);

// An unknown type is worth a warning but no failure: the walk steps over it and still reports
// kEnd, here without an end header. The type is logged in hex.
TEST(Rar5ReaderTest, UnknownHeaderIsLogged) {
  RarLogCapture log;
  EXPECT_EQ(Walk(Main() + Rar5Bytes().Header(0x42, 0, "").Build()).status, S::kEnd);
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{kLevelWarning, "  unknown block (type 0x42)"}}));
}

// Encrypted headers end the walk with a status of their own and a trace line, not with one of the
// corrupt messages.
TEST(Rar5ReaderTest, EncryptedHeadersAreLogged) {
  RarLogCapture log;
  EXPECT_EQ(Walk(Rar5Bytes().Raw(Rar5Marker()).Encryption().Build()).status, S::kHeadersEncrypted);
  EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{kLevelTrace, "  encrypted headers"}}));
}

// The second member is there to be missed: if kStop were ignored, seen would reach 2.
TEST(Rar5ReaderTest, VisitorStops) {
  const std::string archive = Main() + FileHeader({.name = "A"}) + FileHeader({.name = "B"});
  MemoryByteSource src(archive);
  int seen = 0;
  EXPECT_EQ(WalkRar5(src,
                     [&](const Rar5Member&) {
                       ++seen;
                       return RarVisit::kStop;
                     }),
            S::kStopped);
  EXPECT_EQ(seen, 1);
}

// --- The operations: the same member lines and log lines as the older format ---

struct Shown {
  std::vector<std::pair<std::string, uint8_t>> member_lines;
  std::vector<LogLine> log;
  RarFindResult found;
};

// The capture is set up before the search so that it holds the lines of this one call. The
// callback's name is copied, as it arrives as a view.
Shown Find(std::string_view bytes, const std::vector<std::string>& names = kDiz) {
  RarLogCapture log;
  MemoryByteSource src(bytes);
  Shown shown;
  shown.found = FindRarDescriptionMember(src, names, [&](std::string_view name, uint8_t attribute) {
    shown.member_lines.emplace_back(std::string(name), attribute);
  });
  shown.log = log.Lines();
  return shown;
}

H Has(std::string_view bytes, const std::vector<std::string>& names = kDiz) {
  MemoryByteSource src(bytes);
  return RarHasDescription(src, names);
}

// Both archives hold the same three members. DESC.SDI comes first in the list of names but last in
// the archive, and the member met first wins, so the search ends at file_id.diz and DESC.SDI gets
// no line.
TEST(Rar5OperationsTest, SameLinesAsTheOlderFormat) {
  const std::vector<std::string> names = {"DESC.SDI", "FILE_ID.DIZ"};
  const std::string rar4 = RarBytes()
                               .Main()
                               .File({.name = "README.TXT", .data = "r"})
                               .File({.name = "DOCS\\file_id.diz", .data = "d"})
                               .File({.name = "DESC.SDI", .data = "s"})
                               .End()
                               .Build();
  const std::string rar5 = Rar5Bytes()
                               .Main()
                               .File({.name = "README.TXT", .data = "r"})
                               .File({.name = "DOCS\\file_id.diz", .data = "d"})
                               .File({.name = "DESC.SDI", .data = "s"})
                               .End()
                               .Build();
  Shown old_format = Find(rar4, names);
  Shown shown = Find(rar5, names);
  EXPECT_EQ(shown.found.status, RarFindStatus::kFound);
  EXPECT_EQ(shown.found.stored_name, "DOCS\\file_id.diz");
  EXPECT_EQ(shown.found.base_name, "file_id.diz");
  // The result keeps the archive's spelling in stored_name and base_name, and the configured
  // spelling here. The member line shows the configured one, the log line the stored one.
  EXPECT_EQ(shown.found.matched_name, "FILE_ID.DIZ");
  EXPECT_EQ(shown.member_lines,
            (std::vector<std::pair<std::string, uint8_t>>{{"README.TXT", kRarOtherMemberAttribute},
                                                          {"FILE_ID.DIZ", kRarMatchAttribute}}));
  EXPECT_EQ(shown.log, (std::vector<LogLine>{{kLevelDetail, "  README.TXT"},
                                             {kLevelDetail, "  DOCS\\file_id.diz"}}));
  // The values above pin the RAR5 output; these comparisons catch a change that reaches one format
  // and not the other.
  EXPECT_EQ(shown.member_lines, old_format.member_lines);
  EXPECT_EQ(shown.log, old_format.log);
  EXPECT_EQ(shown.found.stored_name, old_format.found.stored_name);
  EXPECT_EQ(shown.found.matched_name, old_format.found.matched_name);
}

struct OperationCase {
  const char* what;
  std::string bytes;
  RarFindStatus find;
  std::string stored_name;
  H has;                     // a member of the name counts even when the find passes it over
  std::vector<LogLine> log;  // of the find
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.what; }

std::vector<OperationCase> OperationCases() {
  const std::string diz = FileHeader({.name = "FILE_ID.DIZ", .data = "d"});
  const std::string end = Rar5Bytes().End().Build();
  // The two operations part ways in several rows. An encrypted member, a link (record type 0x05)
  // and a folder (file flag 0x0001) can't serve as a description, so the find goes on, yet the
  // name is present. Encrypted headers give kNotFound from the find but kDamaged from the other.
  return {
      {"found",
       Main() + diz + end,
       RarFindStatus::kFound,
       "FILE_ID.DIZ",
       H::kPresent,
       {{kLevelDetail, "  FILE_ID.DIZ"}}},
      {"absent",
       Main() + FileHeader({.name = "A.TXT"}) + end,
       RarFindStatus::kNotFound,
       "",
       H::kAbsent,
       {{kLevelDetail, "  A.TXT"}}},
      {"an encrypted member is passed over for the plain one",
       Main() + FileHeader({.name = "FILE_ID.DIZ", .extra = Encrypted()}) +
           FileHeader({.name = "X/FILE_ID.DIZ"}) + end,
       RarFindStatus::kFound,
       "X/FILE_ID.DIZ",
       H::kPresent,
       {{kLevelDetail, "  FILE_ID.DIZ"}, {kLevelDetail, "  X/FILE_ID.DIZ"}}},
      {"an encrypted member alone",
       Main() + FileHeader({.name = "FILE_ID.DIZ", .extra = Encrypted()}),
       RarFindStatus::kNotFound,
       "",
       H::kPresent,
       {{kLevelDetail, "  FILE_ID.DIZ"}}},
      {"a link is passed over",
       Main() + FileHeader({.name = "FILE_ID.DIZ",
                            .extra = Rar5ExtraRecord(0x05, std::string("\x01\x00\x06/etc/x", 9))}),
       RarFindStatus::kNotFound,
       "",
       H::kPresent,
       {{kLevelDetail, "  FILE_ID.DIZ"}}},
      {"a folder is passed over",
       Main() + FileHeader({.name = "FILE_ID.DIZ", .file_flags = 0x0001}),
       RarFindStatus::kNotFound,
       "",
       H::kPresent,
       {{kLevelDetail, "  FILE_ID.DIZ"}}},
      {"a service header of the name is not a member",
       Main() + FileHeader({.name = "FILE_ID.DIZ", .header_type = 3}),
       RarFindStatus::kNotFound,
       "",
       H::kAbsent,
       {}},
      {"encrypted headers",
       Rar5Bytes().Raw(Rar5Marker()).Encryption().Build(),
       RarFindStatus::kNotFound,
       "",
       H::kDamaged,
       {{kLevelTrace, "  encrypted headers"}}},
      {"damaged main header",
       Rar5Marker() + diz,
       RarFindStatus::kDamaged,
       "",
       H::kDamaged,
       {{kLevelWarning, "    main header corrupt"}}},
      {"damaged file header after a member",
       Main() + FileHeader({.name = "A.TXT"}) + FileHeader({.name = "FILE_ID.DIZ", .head_crc = 7}),
       RarFindStatus::kDamaged,
       "",
       H::kDamaged,
       {{kLevelDetail, "  A.TXT"}, {kLevelMajor, "    file header corrupt"}}},
      {"damaged block",
       Main() + FileHeader({.name = "CMT", .header_type = 3, .head_crc = 7}) + diz,
       RarFindStatus::kDamaged,
       "",
       H::kDamaged,
       {{kLevelMajor, "    block header corrupt"}}},
  };
}

class Rar5OperationTest : public ::testing::TestWithParam<OperationCase> {};

// Find and Has each open their own source over the same bytes. The compared log is the find's
// alone, since its capture ends before Has runs.
TEST_P(Rar5OperationTest, FindAndHas) {
  const OperationCase& c = GetParam();
  Shown shown = Find(c.bytes);
  EXPECT_EQ(shown.found.status, c.find);
  EXPECT_EQ(shown.found.stored_name, c.stored_name);
  EXPECT_EQ(shown.log, c.log);
  EXPECT_EQ(Has(c.bytes), c.has);
}

INSTANTIATE_TEST_SUITE_P(Built, Rar5OperationTest, ::testing::ValuesIn(OperationCases()),
                         RowName<::testing::TestParamInfo<OperationCase>>);

// --- Every prefix of good archives ---

// Cut at every length: the walk ends cleanly, and the description is found
// exactly when its header and data are whole.
TEST(Rar5ReaderTest, TruncationSweep) {
  const std::string archive =
      Rar5Bytes()
          .Main()
          .File({.name = "CMT", .data = "a comment", .header_type = 3})
          .File({.name = "README.TXT", .data = std::string(300, 'r')})
          .File({.name = "FILE_ID.DIZ", .data = "desc", .extra = Rar5UnixMtimeRecord(0x5E0BE100)})
          .File({.name = "LAST.TXT", .data = "l"})
          .End()
          .Build();
  // Lowercase "desc" is the data of FILE_ID.DIZ and occurs in no name or data before it, so this
  // is the offset just past that member.
  const size_t diz_end = archive.find("desc") + 4;
  // Both ends count: length 0 is an empty source and the last one is the whole archive.
  for (size_t length = 0; length <= archive.size(); ++length) {
    SCOPED_TRACE(length);
    // A copy of exactly this length, so reading past it would show.
    std::vector<uint8_t> prefix(archive.begin(), archive.begin() + length);
    MemoryByteSource src(std::span<const uint8_t>(prefix.data(), prefix.size()));
    Walked w;
    w.status = WalkRar5(src, [&](const Rar5Member& m) {
      w.names.emplace_back(m.name);
      return RarVisit::kContinue;
    });
    EXPECT_NE(w.status, S::kStopped);
    // The service header CMT is not a member, which leaves three.
    EXPECT_LE(w.names.size(), 3u);
    RarFindResult found = FindRarDescriptionMember(src, kDiz);
    const bool whole = length >= diz_end;
    // Cuts between diz_end and the full size damage what follows, but the find stops at the match
    // and doesn't get that far.
    EXPECT_EQ(found.status == RarFindStatus::kFound, whole);
    if (whole) {
      EXPECT_EQ(found.stored_name, "FILE_ID.DIZ");
    }
    const H has = RarHasDescription(src, kDiz);
    // A cut inside the four data bytes must not count as present either, although the header with
    // the name is complete by then.
    EXPECT_EQ(has == H::kPresent, whole);
  }
}

std::string FixturePath(const std::string& file) {
  return std::string(KORVEX_FIXTURES_DIR) + "/" + file;
}

// Binary mode keeps "\r\n" as it is. A file that can't be opened gives an empty string, so a
// member that was not extracted fails the comparison of its text.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A RAR5 archive made by RAR itself: solid, compressed, two files.
TEST(Rar5ReaderTest, RealArchive) {
  const std::string path = FixturePath("real/rar/rarfile-rar5-solid.rar");
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixture absent: " << path;
  const std::string archive = ReadWhole(path);
  EXPECT_EQ(Walk(archive).names, (std::vector<std::string>{"stest1.txt", "stest2.txt"}));
  EXPECT_EQ(Walk(archive).status, S::kEnd);
  PosixPlatform platform;
  EXPECT_EQ(RarHasDescription(platform, path, kDiz), H::kAbsent);
  const std::vector<std::string> second = {"STEST2.TXT"};
  // The stored names are lowercase, so this match and the one for STEST2.TXT also show that case
  // is ignored, with and without a mask.
  const std::vector<std::string> any_text = {"*.TXT"};
  EXPECT_EQ(RarHasDescription(platform, path, any_text), H::kPresent);
  RarFindResult found = FindRarDescriptionMember(platform, path, second);
  EXPECT_EQ(found.status, RarFindStatus::kFound);
  EXPECT_EQ(found.stored_name, "stest2.txt");
  // Every prefix ends cleanly too; the second file is whole up to the
  // end header, the last 8 bytes.
  for (size_t length = 0; length < archive.size(); ++length) {
    std::vector<uint8_t> prefix(archive.begin(), archive.begin() + length);
    MemoryByteSource src(std::span<const uint8_t>(prefix.data(), prefix.size()));
    // The cuts at size - 8 to size - 1 lose part or all of the end header and still find the file;
    // each shorter one must not.
    EXPECT_EQ(FindRarDescriptionMember(src, second).status == RarFindStatus::kFound,
              length >= archive.size() - 8)
        << length;
  }
}

// --- The writer, checked by another reader ---

class Rar5WriterTest : public ::testing::Test {
 protected:
  // Skipping or failing here keeps the test body from running, so it can count on bsdtar and on a
  // temporary folder.
  void SetUp() override {
    if (platform_.RunCommand("bsdtar --version >/dev/null 2>&1", "", {}) != 0) {
      GTEST_SKIP() << "bsdtar is not installed (package libarchive-tools)";
    }
    ASSERT_FALSE(dir_.path().empty());
  }
  PosixPlatform platform_;
  ScopedTempDir dir_;
};

TEST_F(Rar5WriterTest, BsdtarExtractsWhatTheWriterWrites) {
  // 70000 needs 17 bits, so its sizes take three vint bytes, where the other members get by with
  // one.
  const std::string big(70000, 'x');
  const std::string archive =
      Rar5Bytes()
          .Main()
          .File({.name = "CMT", .data = "a comment", .header_type = 3})
          .File({.name = "README.TXT", .data = "read me\r\n"})
          .File({.name = "docs/FILE_ID.DIZ", .data = "A file\r\nof ours\r\n"})
          .File({.name = "BIG.BIN", .data = big, .extra = Rar5UnixMtimeRecord(0x5E0BE100)})
          .End()
          .Build();
  {
    // The inner block closes the stream, which writes out its buffer before bsdtar opens the file.
    std::ofstream out(dir_.Child("t.rar"), std::ios::binary);
    out << archive;
  }
  ASSERT_EQ(platform_.RunCommand("mkdir out && bsdtar -x -f t.rar -C out", dir_.path(), {}), 0);
  EXPECT_EQ(ReadWhole(dir_.Child("out/README.TXT")), "read me\r\n");
  EXPECT_EQ(ReadWhole(dir_.Child("out/docs/FILE_ID.DIZ")), "A file\r\nof ours\r\n");
  EXPECT_EQ(ReadWhole(dir_.Child("out/BIG.BIN")), big);
  // One member by its stored name, as the RAR EXTRACT command is given it.
  ASSERT_EQ(platform_.RunCommand("bsdtar -x -f t.rar docs/FILE_ID.DIZ", dir_.path(), {}), 0);
  EXPECT_EQ(ReadWhole(dir_.Child("docs/FILE_ID.DIZ")), "A file\r\nof ours\r\n");
}

}  // namespace
