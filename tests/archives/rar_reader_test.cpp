/*
 * Checks the walk over RAR 1.5 to 4.x archives and the two operations that look for a description
 * member, from single header fields up to fixture files. Walk and Find turn one call into values
 * that can be compared: status and names, or result, member lines and log. Built archives cover
 * each kind of damage with chosen sizes and CRCs, and fixtures show what real archives contain.
 * Two sweeps cut archives at one length after another and require the members found to be a prefix
 * of the full list. File access goes through a platform object, a fake one in memory for built
 * files and the POSIX one for fixtures.
 */
#include "archives/rar_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archives/rar_messages.h"
#include "base/console.h"
#include "base/log.h"
#include "base/platform_posix.h"
#include "support/fake_platform.h"
#include "support/log_lines.h"
#include "support/rar_builder.h"
#include "support/rar_log_capture.h"

namespace {

// The one name most tests search for; the match table passes its own lists.
const std::vector<std::string> kDiz = {"FILE_ID.DIZ"};

struct Walked {
  RarWalkStatus status;
  std::vector<std::string> names;
};

// The visitor always continues, so the status says how the archive ended and not that the visitor
// stopped. Names are copied into strings during the visit, in archive order.
Walked Walk(std::string_view bytes) {
  MemoryByteSource src(bytes);
  Walked w;
  w.status = WalkRar(src, [&](const RarMember& m) {
    w.names.emplace_back(m.stored_name);
    return RarVisit::kContinue;
  });
  return w;
}

// Makes data and names of an exact length. The name rows use it at the limit: 1023 bytes are
// accepted and 1024 are a corrupt file header.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// --- The walk over built archives ---

struct WalkCase {
  // Becomes the test's name as it is, so it may hold letters, digits and underscores and must be
  // unique in the table.
  const char* name;
  std::string archive;
  // The block type decides which failure is expected: the main header, a file header (0x74) and
  // the rest each have their own. Four stray bytes whose third is 0x74 are therefore a corrupt
  // file header, while two stray bytes don't reach the type and give kBlockCorrupt.
  RarWalkStatus status;
  // Members visited before the walk ended. A header whose data runs past the end is not visited:
  // pack_size 4 over the three bytes "abc", or high_pack_size 1, which adds 0x100000000, leaves
  // the list empty.
  std::vector<std::string> names;
};

// GoogleTest picks this up through the argument's namespace and shows the row's name on a failure,
// not the archive's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class RarReaderWalkTest : public ::testing::TestWithParam<WalkCase> {};

// Names are compared after a failure too, so a walk that reports the right damage but drops or
// adds a member before it doesn't pass.
TEST_P(RarReaderWalkTest, StatusAndMembers) {
  const WalkCase& c = GetParam();
  Walked w = Walk(c.archive);
  EXPECT_EQ(w.status, c.status);
  EXPECT_EQ(w.names, c.names);
}

using S = RarWalkStatus;

// Numbers behind the size rows: a file header has 32 fixed bytes, with flag 0x0100 eight more for
// the high sizes, then the name. HEAD_SIZE 35 thus ends after three letters of A.TXT, and 36 ends
// halfway through the high sizes. Other blocks have 7 base bytes and, with flag 0x8000, 4 of
// ADD_SIZE. So 9 is below the 11 a long block needs, and 13 is below the 14 of a sub-block, which
// has three more bytes. A plain main header and marker take 20 bytes, so 19 cut it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RarReaderWalkTest,
    ::testing::Values(
        WalkCase{"Empty", RarBytes().Main().Build(), S::kEnd, {}},
        WalkCase{"TwoMembersAndEnd",
                 RarBytes()
                     .Main()
                     .File({.name = "README.TXT", .data = "hello"})
                     .File({.name = "FILE_ID.DIZ", .data = "desc"})
                     .End()
                     .Build(),
                 S::kEnd,
                 {"README.TXT", "FILE_ID.DIZ"}},
        // RAR 1.5/2.0: a file comment after the name, outside the CRC.
        WalkCase{"CrcOverFixedFieldsAndName",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT",
                            .flags = 0x8008,
                            .after_name = "comment",
                            .crc = RarCrc::kFixedAndName})
                     .File({.name = "B.TXT"})
                     .Build(),
                 S::kEnd,
                 {"A.TXT", "B.TXT"}},
        // RAR 2.9+: extended time after the name, inside the CRC.
        WalkCase{"CrcOverWholeHeaderWithExtTime",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT",
                            .data = "xyz",
                            .flags = 0x9000,
                            .after_name = RarExtTimeMtimeOnly()})
                     .File({.name = "B.TXT", .flags = 0x9000, .after_name = RarExtTimeMtimeOnly()})
                     .Build(),
                 S::kEnd,
                 {"A.TXT", "B.TXT"}},
        WalkCase{"SaltAndExtTime",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT",
                            .flags = 0x9404,
                            .after_name = Repeat('s', 8) + RarExtTimeMtimeOnly()})
                     .File({.name = "B.TXT"})
                     .Build(),
                 S::kEnd,
                 {"A.TXT", "B.TXT"}},
        WalkCase{"UnicodeNameCutAtNul",
                 RarBytes()
                     .Main()
                     .File({.name = std::string("DOCS\\A.TXT\0\x01\x02\x03", 14),
                            .flags = 0x9200,
                            .after_name = RarExtTimeMtimeOnly()})
                     .Build(),
                 S::kEnd,
                 {"DOCS\\A.TXT"}},
        // The high size fields come before the name.
        WalkCase{"LargeFileFields",
                 RarBytes()
                     .Main()
                     .File({.name = "BIG.DAT", .data = "data", .flags = 0x8100})
                     .File({.name = "FILE_ID.DIZ"})
                     .Build(),
                 S::kEnd,
                 {"BIG.DAT", "FILE_ID.DIZ"}},
        WalkCase{"LargeFileDataPastTheEnd",
                 RarBytes()
                     .Main()
                     .File({.name = "BIG.DAT", .flags = 0x8100, .high_pack_size = 1})
                     .Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"WrongCrc",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT"})
                     .File({.name = "FILE_ID.DIZ", .crc = RarCrc::kWrong})
                     .Build(),
                 S::kFileHeaderCorrupt,
                 {"A.TXT"}},
        // HEAD_SIZE 5: the next block would start inside this one.
        WalkCase{"HeadSizeFive",
                 RarBytes().Main().File({.name = "A.TXT", .head_size = 5}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        // HEAD_SIZE ends inside the name.
        WalkCase{"HeadSizeInsideName",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT", .head_size = 35, .crc = RarCrc::kFixedAndName})
                     .Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{
            "HeadSizeInsideHighSizes",
            RarBytes()
                .Main()
                .File({.name = "", .flags = 0x8100, .head_size = 36, .crc = RarCrc::kFixedAndName})
                .Build(),
            S::kFileHeaderCorrupt,
            {}},
        WalkCase{"HeadSizePastTheEnd",
                 RarBytes().Main().File({.name = "A.TXT", .head_size = 200}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"NameSize1023",
                 RarBytes().Main().File({.name = Repeat('N', 1023)}).Build(),
                 S::kEnd,
                 {Repeat('N', 1023)}},
        WalkCase{"NameSize1024",
                 RarBytes().Main().File({.name = Repeat('N', 1024)}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"NameSizePastHeadSize",
                 RarBytes().Main().File({.name = "A.TXT", .name_size = 100}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"PackSizePastTheEnd",
                 RarBytes().Main().File({.name = "A.TXT", .data = "abc", .pack_size = 4}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"PackSizeHuge",
                 RarBytes().Main().File({.name = "A.TXT", .pack_size = 0xFFFFFFFF}).Build(),
                 S::kFileHeaderCorrupt,
                 {}},
        WalkCase{"SubBlockAndRecoveryRecordStepped",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT"})
                     .SubBlock("owner")
                     .RecoveryRecord(Repeat('r', 300))
                     .File({.name = "FILE_ID.DIZ"})
                     .Build(),
                 S::kEnd,
                 {"A.TXT", "FILE_ID.DIZ"}},
        WalkCase{
            "UnknownLongBlockStepped",
            RarBytes()
                .Main()
                .Block(
                    {.type = 0x7A, .flags = 0xC000, .fields = Le32Bytes(3) + "CMT", .data = "abc"})
                .File({.name = "FILE_ID.DIZ"})
                .Build(),
            S::kEnd,
            {"FILE_ID.DIZ"}},
        // Without 0x8000 an unknown block carries no data.
        WalkCase{"UnknownShortBlockIgnoresAddSize",
                 RarBytes()
                     .Main()
                     .Block({.type = 0x7B, .fields = Le32Bytes(1000)})
                     .File({.name = "FILE_ID.DIZ"})
                     .Build(),
                 S::kEnd,
                 {"FILE_ID.DIZ"}},
        WalkCase{"CommentAndAuthBlocksStepByHeadSize",
                 RarBytes()
                     .Main()
                     .Block({.type = 0x75, .fields = "comment"})
                     .Block({.type = 0x76, .flags = 0x8000, .fields = "auth"})
                     .File({.name = "FILE_ID.DIZ"})
                     .Build(),
                 S::kEnd,
                 {"FILE_ID.DIZ"}},
        WalkCase{"CommentInMainHeader",
                 RarBytes()
                     .Main({.flags = 0x0002, .comment = "archive comment"})
                     .File({.name = "FILE_ID.DIZ"})
                     .Build(),
                 S::kEnd,
                 {"FILE_ID.DIZ"}},
        // HEAD_SIZE 0 would read the same block again and again.
        WalkCase{"BlockHeadSizeZero",
                 RarBytes().Main().Block({.type = 0x7B, .head_size = 0}).Build(),
                 S::kBlockCorrupt,
                 {}},
        WalkCase{"LongBlockHeadSizeBelowAddSize",
                 RarBytes()
                     .Main()
                     .Block({.type = 0x78, .flags = 0x8000, .fields = Le32Bytes(0), .head_size = 9})
                     .Build(),
                 S::kBlockCorrupt,
                 {}},
        WalkCase{"SubBlockHeadSizeBelowItsFields",
                 RarBytes()
                     .Main()
                     .Block({.type = 0x77,
                             .flags = 0x8000,
                             .fields = Le32Bytes(0) + Le16Bytes(0x101) + '\0',
                             .head_size = 13})
                     .Build(),
                 S::kBlockCorrupt,
                 {}},
        WalkCase{"BlockDataPastTheEnd",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT"})
                     .Block({.type = 0x78, .flags = 0x8000, .fields = Le32Bytes(5), .data = "ab"})
                     .Build(),
                 S::kBlockCorrupt,
                 {"A.TXT"}},
        WalkCase{"CutBaseOfAFileHeader",
                 RarBytes()
                     .Main()
                     .File({.name = "A.TXT"})
                     .Raw(std::string("\x00\x00\x74\x00", 4))
                     .Build(),
                 S::kFileHeaderCorrupt,
                 {"A.TXT"}},
        WalkCase{"TrailingBytes",
                 RarBytes().Main().File({.name = "A.TXT"}).Raw("\x01\x02").Build(),
                 S::kBlockCorrupt,
                 {"A.TXT"}},
        WalkCase{"MainHeaderWrongCrc",
                 RarBytes().Main({.head_crc = 0x1234}).Build(),
                 S::kMainHeaderCorrupt,
                 {}},
        WalkCase{
            "MainHeaderCut", RarBytes().Main().Build().substr(0, 19), S::kMainHeaderCorrupt, {}},
        WalkCase{
            "MainCommentHeadSizeBelow13",
            RarBytes().Main({.flags = 0x0002, .head_size = 12}).File({.name = "A.TXT"}).Build(),
            S::kMainHeaderCorrupt,
            {}},
        WalkCase{"MainCommentPastTheEnd",
                 RarBytes().Main({.flags = 0x0002, .head_size = 100}).Build(),
                 S::kMainHeaderCorrupt,
                 {}},
        // The reserved fields and HEAD_SIZE without 0x0002 are not looked at.
        WalkCase{"MainHeadSizeWithoutCommentFlag",
                 RarBytes().Main({.head_size = 7}).File({.name = "A.TXT"}).Build(),
                 S::kEnd,
                 {"A.TXT"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good archive ends cleanly, with the log on: at a block
// boundary the walk ends with the members before it, anywhere else as
// damaged, and it never yields a member the whole archive does not have.
TEST(RarReaderTest, TruncationSweep) {
  // Turns the log on for the whole sweep, so the message code runs on cut archives as well; the
  // lines themselves are not compared.
  RarLogCapture capture;
  // Grown block by block. Build is called after each step for the size so far, which gives the
  // block boundaries without working them out by hand.
  RarBytes rar;
  // Offsets where a cut leaves whole blocks and no description member yet, plus the full size at
  // the end. The first entry is the end of the main header.
  std::vector<size_t> ends;
  rar.Main({.flags = 0x0002, .comment = "comment"});
  ends.push_back(rar.Build().size());
  rar.File({.name = "README.TXT",
            .data = Repeat('r', 40),
            .flags = 0x9000,
            .after_name = RarExtTimeMtimeOnly()});
  ends.push_back(rar.Build().size());
  rar.SubBlock("owner");
  ends.push_back(rar.Build().size());
  rar.RecoveryRecord(Repeat('x', 20));
  ends.push_back(rar.Build().size());
  rar.File({.name = "BIG.DAT", .data = "big", .flags = 0x8100});
  ends.push_back(rar.Build().size());
  rar.File({.name = "DOCS\\FILE_ID.DIZ", .data = "desc"});
  // Kept out of ends because the two operations differ here: the walk ends cleanly as at the other
  // boundaries, but the description is present from this offset on.
  const size_t diz_end = rar.Build().size();
  rar.End();
  const std::string full = rar.Build();
  ends.push_back(full.size());
  // The walk over the whole archive is the reference for each cut, and the count below makes sure
  // that it isn't an empty one.
  const std::vector<std::string> members = Walk(full).names;
  ASSERT_EQ(members.size(), 3u);

  for (size_t len = 0; len <= full.size(); ++len) {
    SCOPED_TRACE(len);
    const std::string cut = full.substr(0, len);
    Walked w = Walk(cut);
    // Has to be fatal and come first: std::equal with three iterators reads as many elements from
    // members as w.names holds, and a longer list would run past the end.
    ASSERT_LE(w.names.size(), members.size());
    EXPECT_TRUE(std::equal(w.names.begin(), w.names.end(), members.begin()));
    bool at_boundary = std::find(ends.begin(), ends.end(), len) != ends.end();
    bool at_diz_end = len == diz_end;
    // Below the first boundary the marker or the main header, with its comment, is incomplete.
    // Length 0 belongs here too.
    if (len < ends[0]) {
      EXPECT_EQ(w.status, RarWalkStatus::kMainHeaderCorrupt);
    } else if (at_boundary || at_diz_end) {
      EXPECT_EQ(w.status, RarWalkStatus::kEnd);
    } else {
      // Which of the two it is depends on the block that was cut and on whether its type byte is
      // still there, so the sweep accepts both.
      EXPECT_TRUE(w.status == RarWalkStatus::kFileHeaderCorrupt ||
                  w.status == RarWalkStatus::kBlockCorrupt);
    }
    MemoryByteSource src(cut);
    // Damage is the answer for a cut that falls inside a block before the description is whole;
    // the two cases below are the exceptions.
    RarHasDescriptionResult has = RarHasDescriptionResult::kDamaged;
    // Tested before the boundaries, since the full size is one of them as well. A cut inside the
    // end block still counts as present, because the search is done once it meets the member.
    if (len >= diz_end) {
      has = RarHasDescriptionResult::kPresent;
    } else if (len >= ends[0] && at_boundary) {
      has = RarHasDescriptionResult::kAbsent;
    }
    EXPECT_EQ(RarHasDescription(src, kDiz), has);
  }
}

// Gives the fields values that differ from each other where it can, so that two swapped fields
// would show.
TEST(RarReaderTest, MemberFields) {
  std::string rar = RarBytes()
                        .Main()
                        .File({.name = "DOCS/BIG.DAT",
                               .data = "12345",
                               .flags = 0x8100,
                               .high_pack_size = 0,
                               .high_unp_size = 2,
                               .host_os = 3,
                               .ftime = 0x21AB1234,
                               .unp_ver = 29,
                               .method = 0x33,
                               .attr = 0x81A4})
                        .Build();
  MemoryByteSource src(rar);
  std::vector<RarMember> seen;
  std::vector<std::string> names;
  EXPECT_EQ(WalkRar(src,
                    [&](const RarMember& m) {
                      seen.push_back(m);
                      names.emplace_back(m.base_name);
                      return RarVisit::kContinue;
                    }),
            RarWalkStatus::kEnd);
  ASSERT_EQ(seen.size(), 1u);
  // The marker takes 7 bytes and the main header 13.
  EXPECT_EQ(seen[0].header_offset, 20u);
  // 32 fixed bytes, 8 for the high sizes that flag 0x8100 brings in, and 12 for "DOCS/BIG.DAT".
  EXPECT_EQ(seen[0].head_size, 52u);
  EXPECT_EQ(seen[0].pack_size, 5u);
  // The high half is 2 and the low half the 5 bytes of data, so the value is 2 * 0x100000000 + 5.
  // A reader that dropped the high half would give 5.
  EXPECT_EQ(seen[0].unp_size, 0x200000005u);
  EXPECT_EQ(seen[0].host_os, 3);
  EXPECT_EQ(seen[0].ftime, 0x21AB1234u);
  EXPECT_EQ(seen[0].unp_ver, 29);
  EXPECT_EQ(seen[0].method, 0x33);
  EXPECT_EQ(seen[0].attr, 0x81A4u);
  EXPECT_EQ(names, std::vector<std::string>{"BIG.DAT"});
}

// The member that stops the walk has been visited, so B is in the list; C after it is not.
TEST(RarReaderTest, VisitorStopsTheWalk) {
  std::string rar =
      RarBytes().Main().File({.name = "A"}).File({.name = "B"}).File({.name = "C"}).Build();
  MemoryByteSource src(rar);
  std::vector<std::string> names;
  EXPECT_EQ(WalkRar(src,
                    [&](const RarMember& m) {
                      names.emplace_back(m.stored_name);
                      return m.stored_name == "B" ? RarVisit::kStop : RarVisit::kContinue;
                    }),
            RarWalkStatus::kStopped);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

// The older marker is 7 bytes long. The RAR5 one agrees in the first six and has 0x01 as the
// seventh, so the decision rests on that byte, and six bytes alone are too few to accept.
TEST(RarReaderTest, MarkerOfRar4AndNotRar5) {
  auto bytes = [](std::string_view s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  EXPECT_TRUE(StartsWithRarMarker(bytes(RarBytes().Main().Build())));
  EXPECT_FALSE(StartsWithRarMarker(bytes(std::string_view("Rar!\x1A\x07\x01\x00", 8))));
  EXPECT_FALSE(StartsWithRarMarker(bytes(std::string_view("Rar!\x1A\x07", 6))));
}

// --- The operations: member lines, log lines, results ---

struct MemberLine {
  std::string name;
  uint8_t attribute;
  // Lets whole vectors of lines be compared with EXPECT_EQ.
  bool operator==(const MemberLine&) const = default;
};

// The cast to int is needed because a uint8_t would be streamed as a character and not as a
// number.
void PrintTo(const MemberLine& line, std::ostream* os) {
  *os << "(\"" << line.name << "\", 0x" << std::hex << int{line.attribute} << ")";
}

// Everything one find lets a caller see: its return value, the lines passed to the callback and
// the lines written to the log.
struct FindRun {
  RarFindResult result;
  std::vector<MemberLine> member_lines;
  std::vector<LogLine> log;
};

// The capture begins before the search and is read after it, so log holds the lines of this call.
// The names handed to the callback are views and are copied.
FindRun Find(std::string_view archive, const std::vector<std::string>& names) {
  RarLogCapture capture;
  MemoryByteSource src(archive);
  FindRun run;
  run.result = FindRarDescriptionMember(src, names, [&](std::string_view name, uint8_t attr) {
    run.member_lines.push_back({std::string(name), attr});
  });
  run.log = capture.Lines();
  return run;
}

// Each member up to the match gets one line, in 0x1B for a name that doesn't match and 0x1A for
// the match. LATER.TXT shows that the find ends there: it appears in neither list.
TEST(RarReaderFindTest, OtherMemberThenMatch) {
  FindRun run = Find(RarBytes()
                         .Main()
                         .File({.name = "README.TXT"})
                         .File({.name = "FILE_ID.DIZ"})
                         .File({.name = "LATER.TXT"})
                         .Build(),
                     kDiz);
  EXPECT_EQ(run.result.status, RarFindStatus::kFound);
  EXPECT_EQ(run.result.stored_name, "FILE_ID.DIZ");
  EXPECT_EQ(run.result.matched_name, "FILE_ID.DIZ");
  EXPECT_EQ(run.member_lines,
            (std::vector<MemberLine>{{"README.TXT", 0x1B}, {"FILE_ID.DIZ", 0x1A}}));
  EXPECT_EQ(run.log, (std::vector<LogLine>{{4, "  README.TXT"}, {4, "  FILE_ID.DIZ"}}));
}

struct MatchCase {
  const char* name;
  std::vector<std::string> members;
  // The configured names or masks. Their order doesn't decide which member is taken; the member
  // that comes first in the archive wins.
  std::vector<std::string> desc_names;
  RarFindStatus status;
  // The spelling in the archive, folder included. base_name is the part after the last separator,
  // and matched_name is the configured entry that matched, so a mask stays a mask: INFO.DIZ found
  // by *.DIZ gives "*.DIZ".
  std::string stored_name;
  std::string base_name;
  std::string matched_name;
  std::string match_line;  // the member line in 0x1A
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class RarReaderMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Builds an archive of empty members from the row. Rows without a match leave the three names
// empty and skip the check of the member line.
TEST_P(RarReaderMatchTest, FindsTheFirstMatch) {
  const MatchCase& c = GetParam();
  RarBytes rar;
  rar.Main();
  for (const std::string& m : c.members) rar.File({.name = m});
  FindRun run = Find(rar.Build(), c.desc_names);
  EXPECT_EQ(run.result.status, c.status);
  EXPECT_EQ(run.result.stored_name, c.stored_name);
  EXPECT_EQ(run.result.base_name, c.base_name);
  EXPECT_EQ(run.result.matched_name, c.matched_name);
  if (!c.match_line.empty()) {
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(run.member_lines.empty());
    // The match is the last line, since the find stops at it.
    EXPECT_EQ(run.member_lines.back(), (MemberLine{c.match_line, 0x1A}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RarReaderMatchTest,
    ::testing::Values(
        MatchCase{"FolderAndCase",
                  {"DOCS\\file_id.diz"},
                  {"FILE_ID.DIZ"},
                  RarFindStatus::kFound,
                  "DOCS\\file_id.diz",
                  "file_id.diz",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ"},
        MatchCase{"UnixFolder",
                  {"docs/FILE_ID.DIZ"},
                  {"FILE_ID.DIZ"},
                  RarFindStatus::kFound,
                  "docs/FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ"},
        MatchCase{"SecondConfiguredName",
                  {"FILE_ID.DIZ"},
                  {"DESC.SDI", "FILE_ID.DIZ"},
                  RarFindStatus::kFound,
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ"},
        MatchCase{"FirstMemberWinsOverNameOrder",
                  {"FILE_ID.DIZ", "DESC.SDI"},
                  {"DESC.SDI", "FILE_ID.DIZ"},
                  RarFindStatus::kFound,
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ",
                  "FILE_ID.DIZ"},
        // The mask itself names the file to read, as configured.
        MatchCase{"Wildcard",
                  {"README.TXT", "INFO.DIZ"},
                  {"*.DIZ"},
                  RarFindStatus::kFound,
                  "INFO.DIZ",
                  "INFO.DIZ",
                  "*.DIZ",
                  "*.DIZ"},
        MatchCase{"FolderNameDoesNotMatch",
                  {"FILE_ID.DIZ\\README.TXT"},
                  {"FILE_ID.DIZ"},
                  RarFindStatus::kNotFound,
                  "",
                  "",
                  "",
                  ""},
        MatchCase{"NoNames", {"FILE_ID.DIZ"}, {}, RarFindStatus::kNotFound, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts one block of each kind into an archive without a match, so the find walks all of it and
// each block leaves its line, in archive order.
TEST(RarReaderFindTest, BlockLogLines) {
  FindRun run = Find(RarBytes()
                         .Main()
                         .Block({.type = 0x75, .fields = "c"})
                         .Block({.type = 0x76})
                         .SubBlock("s")
                         .RecoveryRecord("r")
                         .File({.name = "A.TXT"})
                         .End()
                         .Build(),
                     kDiz);
  EXPECT_EQ(run.result.status, RarFindStatus::kNotFound);
  // Known blocks are logged at level 5, members at 4 and unknown blocks at 2. The end block has
  // type 0x7B and no wording of its own, so it takes the line for unknown blocks.
  EXPECT_EQ(run.log, (std::vector<LogLine>{{5, "  comment block"},
                                           {5, "  Auth. Envelope"},
                                           {5, "  subblock"},
                                           {5, "  recovery record"},
                                           {4, "  A.TXT"},
                                           {2, "  unknown block (type 0x7B)"}}));
}

struct DamageCase {
  const char* name;
  std::string archive;
  // The last line each operation logs. The wording is the same, but the find indents it by four
  // spaces and the yes-or-no check by two, so a message shared by both would break one of them.
  LogLine find_line;
  LogLine has_line;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class RarReaderDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(RarReaderDamageTest, EachOperationReportsItInItsWords) {
  const DamageCase& c = GetParam();
  FindRun run = Find(c.archive, kDiz);
  EXPECT_EQ(run.result.status, RarFindStatus::kDamaged);
  // Must be fatal, as the next line reads the last element.
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back(), c.find_line);

  // Find had a capture of its own that ended when it returned, so this one starts empty and holds
  // the lines of RarHasDescription alone.
  RarLogCapture capture;
  MemoryByteSource src(c.archive);
  EXPECT_EQ(RarHasDescription(src, kDiz), RarHasDescriptionResult::kDamaged);
  std::vector<LogLine> log = capture.Lines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), c.has_line);
}

// A corrupt main header is logged at level 2, the other two at level 0. The block row sets
// HEAD_SIZE to 3, below the 7 bytes that each block starts with.
INSTANTIATE_TEST_SUITE_P(
    Cases, RarReaderDamageTest,
    ::testing::Values(
        DamageCase{"MainHeader",
                   RarBytes().Main({.head_crc = 1}).Build(),
                   {2, "    main header corrupt"},
                   {2, "  main header corrupt"}},
        DamageCase{"FileHeader",
                   RarBytes().Main().File({.name = "FILE_ID.DIZ", .crc = RarCrc::kWrong}).Build(),
                   {0, "    file header corrupt"},
                   {0, "  file header corrupt"}},
        DamageCase{"Block",
                   RarBytes().Main().Block({.type = 0x7B, .head_size = 3}).Build(),
                   {0, "    block header corrupt"},
                   {0, "  block header corrupt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RarReaderHasTest, PresentAbsentDamaged) {
  RarLogCapture capture;
  std::string with =
      RarBytes().Main().File({.name = "A.TXT"}).File({.name = "FILE_ID.DIZ"}).Build();
  std::string without = RarBytes().Main().File({.name = "A.TXT"}).Build();
  // The damage comes before FILE_ID.DIZ. The walk can't step past a corrupt header, so the answer
  // is damaged and not present.
  std::string bad_first = RarBytes()
                              .Main()
                              .File({.name = "A.TXT", .crc = RarCrc::kWrong})
                              .File({.name = "FILE_ID.DIZ"})
                              .Build();
  MemoryByteSource src_with(with), src_without(without), src_bad(bad_first);
  EXPECT_EQ(RarHasDescription(src_with, kDiz), RarHasDescriptionResult::kPresent);
  EXPECT_EQ(RarHasDescription(src_without, kDiz), RarHasDescriptionResult::kAbsent);
  EXPECT_EQ(RarHasDescription(src_bad, kDiz), RarHasDescriptionResult::kDamaged);
  // Members are passed over silently.
  EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{0, "  file header corrupt"}}));
}

// Runs the operations by path, through a file source instead of memory. The 20000 bytes of data
// put the second header far into the file, so it is reached by stepping over the data of the first
// member.
TEST(RarReaderHasTest, FilesThroughThePlatform) {
  RarLogCapture capture;
  FakePlatform platform;
  platform.AddFile("C:\\FILES\\WITH.RAR", RarBytes()
                                              .Main()
                                              .File({.name = "A.TXT", .data = Repeat('a', 20000)})
                                              .File({.name = "DOCS\\FILE_ID.DIZ"})
                                              .Build());
  EXPECT_EQ(RarHasDescription(platform, "C:\\FILES\\WITH.RAR", kDiz),
            RarHasDescriptionResult::kPresent);
  RarFindResult found = FindRarDescriptionMember(platform, "C:\\FILES\\WITH.RAR", kDiz);
  EXPECT_EQ(found.status, RarFindStatus::kFound);
  EXPECT_EQ(found.stored_name, "DOCS\\FILE_ID.DIZ");
  // An archive that cannot be opened: nothing logged.
  EXPECT_EQ(RarHasDescription(platform, "C:\\FILES\\NONE.RAR", kDiz),
            RarHasDescriptionResult::kAbsent);
  // The find tells a file it can't open from an archive without a match, while RarHasDescription
  // answers kAbsent for both.
  EXPECT_EQ(FindRarDescriptionMember(platform, "C:\\FILES\\NONE.RAR", kDiz).status,
            RarFindStatus::kCannotOpen);
  // Both lines come from the one find that opened its archive. The check before it and the two
  // calls on the missing file add nothing.
  EXPECT_EQ(capture.Lines(), (std::vector<LogLine>{{4, "  A.TXT"}, {4, "  DOCS\\FILE_ID.DIZ"}}));
}

TEST(RarReaderTest, FileByteSourceReadsAnywhere) {
  FakePlatform platform;
  std::string content;
  // Since 7 is odd, the pattern repeats after 256 bytes and not sooner. The offsets read below all
  // differ modulo 256 (32, 5, 38, 0 and 57), so bytes from a wrong one of them would not match.
  for (int i = 0; i < 30000; ++i) content.push_back(static_cast<char>(i * 7));
  platform.AddFile("DATA.BIN", content);
  // The lowercase name opens DATA.BIN: the fake platform looks up files without regard to case.
  std::unique_ptr<FileByteSource> src = FileByteSource::Open(platform, "data.bin");
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->Size(), content.size());
  std::array<uint8_t, 16> buf{};
  // Jumps forwards and backwards, so a source that keeps a buffer or a file position has to notice
  // when it no longer fits.
  for (uint64_t at : {20000u, 5u, 29990u, 0u, 12345u}) {
    std::optional<size_t> got = src->ReadAt(at, buf);
    ASSERT_TRUE(got);
    // At 29990 ten bytes are left, so the read is short; the other offsets fill all 16.
    size_t expect = std::min<size_t>(16, content.size() - at);
    ASSERT_EQ(*got, expect);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), *got), content.substr(at, *got));
  }
  // Starting past the end is a read of 0 bytes, not a failure, which would be an empty optional.
  EXPECT_EQ(src->ReadAt(content.size() + 10, buf), std::optional<size_t>(0));
  EXPECT_EQ(FileByteSource::Open(platform, "MISSING.BIN"), nullptr);
}

// --- Archives made by RAR and other tools ---

struct RealCase {
  const char* file;
  // The result of the older-format walk called directly. The operations choose the walk by format,
  // so has may be kAbsent where this is kMainHeaderCorrupt, as in the RAR5 row.
  RarWalkStatus status;
  std::vector<std::string> names;
  RarHasDescriptionResult has;
  // The stored name with its folder; empty when the find names none, for absent and damaged
  // archives alike.
  std::string diz;  // the member the find names, when it finds one
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.file; }

std::string FixturePath(const std::string& file) {
  return std::string(KORVEX_FIXTURES_DIR) + "/" + file;
}

class RarReaderRealTest : public ::testing::TestWithParam<RealCase> {};

// Reads each fixture through the real file source, first with the bare walk and then with both
// operations by path. An absent fixture skips its row and doesn't fail it.
TEST_P(RarReaderRealTest, Walk) {
  const RealCase& c = GetParam();
  const std::string path = FixturePath(c.file);
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixture absent: " << path;
  PosixPlatform platform;
  std::unique_ptr<FileByteSource> src = FileByteSource::Open(platform, path);
  ASSERT_NE(src, nullptr);
  std::vector<std::string> names;
  EXPECT_EQ(WalkRar(*src,
                    [&](const RarMember& m) {
                      names.emplace_back(m.stored_name);
                      return RarVisit::kContinue;
                    }),
            c.status);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(RarHasDescription(platform, path, kDiz), c.has);
  RarFindResult found = FindRarDescriptionMember(platform, path, kDiz);
  EXPECT_EQ(found.stored_name, c.diz);
  // The find's status is derived from the other answer, which works while a member of the name can
  // also be read. An archive whose sole match is encrypted would be kPresent but kNotFound, so it
  // doesn't fit this table without a field of its own.
  EXPECT_EQ(found.status, c.has == RarHasDescriptionResult::kPresent  ? RarFindStatus::kFound
                          : c.has == RarHasDescriptionResult::kAbsent ? RarFindStatus::kNotFound
                                                                      : RarFindStatus::kDamaged);
}

using H = RarHasDescriptionResult;
const std::vector<std::string> kSharpNames = {"exe\\test.exe", "jpg\\test.jpg", "Empty", "exe",
                                              "jpg"};

// Folders are members of the walk as well, so DOCS and EXE have entries of their own. An empty
// list beside kEnd is an archive whose blocks are all stepped over, which counts as absent. Where
// the list is empty beside a failure, the first file header or something before it could not be
// used. With both DESC.SDI and FILE_ID.DIZ there, the expected name is the one searched for here.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RarReaderRealTest,
    ::testing::Values(
        // Made for the data set in the RAR 2.0 layout.
        RealCase{"archives/dev-rar20-diz.rar",
                 S::kEnd,
                 {"FOREWORD.DOC", "FILE_ID.DIZ"},
                 H::kPresent,
                 "FILE_ID.DIZ"},
        RealCase{"archives/dev-rar20-no-diz.rar", S::kEnd, {"FOREWORD.DOC"}, H::kAbsent, ""},
        RealCase{"archives/dev-rar20-bad-diz-crc.rar", S::kFileHeaderCorrupt, {}, H::kDamaged, ""},
        RealCase{"archives/dev-rar20-comment-diz.rar",
                 S::kEnd,
                 {"FOREWORD.DOC", "FILE_ID.DIZ"},
                 H::kPresent,
                 "FILE_ID.DIZ"},
        RealCase{"archives/dev-rar20-desc-sdi-and-diz.rar",
                 S::kEnd,
                 {"FILE_ID.DIZ", "DESC.SDI"},
                 H::kPresent,
                 "FILE_ID.DIZ"},
        RealCase{"archives/dev-rar20-diz-in-folder.rar",
                 S::kEnd,
                 {"DOCS", "FOREWORD.DOC", "DOCS\\file_id.diz"},
                 H::kPresent,
                 "DOCS\\file_id.diz"},
        RealCase{"archives/dev-rar20-large-flag-before-diz.rar",
                 S::kEnd,
                 {"FOREWORD.DOC", "FILE_ID.DIZ"},
                 H::kPresent,
                 "FILE_ID.DIZ"},
        RealCase{"archives/dev-rar2-subblock-rr-then-diz.rar",
                 S::kEnd,
                 {"file.txt", "FILE_ID.DIZ"},
                 H::kPresent,
                 "FILE_ID.DIZ"},
        // RAR 1.5 and 2.0.
        RealCase{"archives/rarfile-rar15-comment-lock.rar",
                 S::kEnd,
                 {"FILE1.TXT", "FILE2.TXT"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/rarfile-rar15-comment.rar",
                 S::kEnd,
                 {"FILE1.TXT", "FILE2.TXT"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/sharpcompress-Rar15.rar",
                 S::kEnd,
                 {"EXE", "EXE\\TEST.EXE", "JPG", "JPG\\TEST.JPG", "TECT.TXT"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/rarfile-rar202-comment-psw.rar",
                 S::kEnd,
                 {"FILE1.TXT", "FILE2.TXT"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/rarfile-rar2-unix-owner.rar", S::kEnd, {"file.txt"}, H::kAbsent, ""},
        RealCase{"real/rar/sharpcompress-Rar2.rar",
                 S::kEnd,
                 {"exe", "jpg", "exe\\test.exe", "jpg\\test.jpg", "????.txt"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/sharpcompress-Rar2.multi.rar",
                 S::kEnd,
                 {"exe", "jpg", "exe\\test.exe"},
                 H::kAbsent,
                 ""},
        // RAR 2.9 and later (RAR 3.x and 4.x): extended time, whole-header CRC.
        RealCase{"archives/libarchive-test_read_format_rar.rar",
                 S::kEnd,
                 {"test.txt", "testlink", "testdir\\test.txt", "testdir", "testemptydir"},
                 H::kAbsent,
                 ""},
        RealCase{"archives/rarfile-rar3-comment-plain.rar",
                 S::kEnd,
                 {"file1.txt", "file2.txt"},
                 H::kAbsent,
                 ""},
        RealCase{"archives/rarfile-rar3-solid.rar",
                 S::kEnd,
                 {"stest1.txt", "stest2.txt"},
                 H::kAbsent,
                 ""},
        RealCase{"archives/rarfile-rar3-vols.part3.rar",
                 S::kEnd,
                 {"vols\\bigfile.txt", "vols\\smallfile.txt"},
                 H::kAbsent,
                 ""},
        RealCase{"archives/libarchive-test_read_format_rar_newsub_rr_over_1m.rar",
                 S::kEnd,
                 {},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/sharpcompress-Rar4.rar",
                 S::kEnd,
                 {"exe\\test.exe", "jpg\\test.jpg", "????.txt", "exe", "jpg"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/sharpcompress-Rar.encrypted_filesOnly.rar",
                 S::kEnd,
                 {"exe\\test.exe", "jpg\\test.jpg", "????.txt", "Empty", "exe", "jpg"},
                 H::kAbsent,
                 ""},
        RealCase{"real/rar/libarchive-test_read_format_rar_subblock.rar",
                 S::kEnd,
                 {"test.txt"},
                 H::kAbsent,
                 ""},
        // RAR5: not for this walk, but the operations read it with the RAR5 one.
        RealCase{"real/rar/rarfile-rar5-solid.rar", S::kMainHeaderCorrupt, {}, H::kAbsent, ""},
        // Not walkable: a self-extractor, encrypted headers, malformed.
        RealCase{"real/rar/libarchive-test_read_format_rar_sfx.exe",
                 S::kMainHeaderCorrupt,
                 {},
                 H::kDamaged,
                 ""},
        RealCase{"real/rar/sharpcompress-Rar.Encrypted.rar", S::kBlockCorrupt, {}, H::kDamaged, ""},
        RealCase{"real/rar/libarchive-test_read_format_rar_invalid1.rar",
                 S::kFileHeaderCorrupt,
                 {},
                 H::kDamaged,
                 ""},
        RealCase{"real/rar/libarchive-test_read_format_rar_endarc_huge.rar",
                 S::kMainHeaderCorrupt,
                 {},
                 H::kDamaged,
                 ""},
        RealCase{"real/rar/libarchive-test_read_format_rar_newsub_huge.rar",
                 S::kMainHeaderCorrupt,
                 {},
                 H::kDamaged,
                 ""},
        RealCase{"real/rar/libarchive-test_read_format_rar_symlink_huge.rar",
                 S::kMainHeaderCorrupt,
                 {},
                 H::kDamaged,
                 ""}),
    [](const auto& info) {
      // Test names can't contain slashes, dots or dashes, so the folder and the last extension go
      // and the rest become underscores. Fixtures in different folders need different stems, or
      // their names would clash.
      std::string name = std::filesystem::path(info.param.file).stem().string();
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Cutting real archives anywhere never finds a member that is not there.
TEST(RarReaderTruncationTest, RealArchivesCutAnywhere) {
  // Three layouts: extended time with links and folders, an archive with subfolders, and an older
  // one with an owner sub-block.
  for (const char* file :
       {"archives/libarchive-test_read_format_rar.rar", "archives/rarfile-rar3-subdirs.rar",
        "real/rar/rarfile-rar2-unix-owner.rar"}) {
    const std::string path = FixturePath(file);
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "fixture absent: " << path;
    PosixPlatform platform;
    std::optional<std::string> bytes = ReadWholeFile(platform, path);
    ASSERT_TRUE(bytes);
    // The full walk is the reference. The loop stops one byte short of the full size, which would
    // compare the archive with itself.
    Walked whole = Walk(*bytes);
    for (size_t len = 0; len < bytes->size(); ++len) {
      // Each cut is a view into the same bytes, so no copy is made for the many lengths.
      Walked w = Walk(std::string_view(*bytes).substr(0, len));
      // Fatal and ahead of the loop below, which uses the same index for both lists. The message
      // names the file and the length, as no trace is set here.
      ASSERT_LE(w.names.size(), whole.names.size()) << file << " cut at " << len;
      // Compares position by position: a cut may lose members at the end but must not change,
      // reorder or invent one.
      for (size_t i = 0; i < w.names.size(); ++i) ASSERT_EQ(w.names[i], whole.names[i]);
    }
  }
}

}  // namespace
