/*
 * Checks which archive member is taken as the description. MatchingDescriptionName compares one
 * base name with the configured names; the RAR and ZIP readers are then given the same members and
 * names to see that they agree. Archive order decides between members, while the order of the
 * configured names decides only which of them is returned for a given member.
 */
#include "archives/description_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/rar_reader.h"
#include "archives/zip_reader.h"
#include "base/ascii.h"
#include "support/fake_platform.h"
#include "support/rar_builder.h"
#include "zip_test_util.h"

namespace {

using Names = std::vector<std::string>;

TEST(MatchingDescriptionNameTest, FirstConfiguredNameThatMatches) {
  struct Row {
    const char* name;
    Names desc_names;
    const char* base;
    const char* want;  // nullptr: no match
  } rows[] = {
      {"Exact", {"FILE_ID.DIZ"}, "FILE_ID.DIZ", "FILE_ID.DIZ"},
      {"CaseIgnored", {"Desc.Sdi"}, "desc.SDI", "Desc.Sdi"},
      {"SecondName", {"FILE_ID.DIZ", "DESC.SDI"}, "DESC.SDI", "DESC.SDI"},
      {"FirstOfTwoMatchingMasks", {"*.SDI", "DESC.*"}, "DESC.SDI", "*.SDI"},
      {"Question", {"DESC.S?I"}, "DESC.SXI", "DESC.S?I"},
      {"ExtensionDiffers", {"DESC.SDI"}, "DESC.SDX", nullptr},
      {"MoreComponents", {"FILE_ID.DIZ"}, "FILE_ID.DIZ.TXT", nullptr},
      {"NoNames", {}, "FILE_ID.DIZ", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string* match = MatchingDescriptionName(row.desc_names, row.base);
    if (row.want == nullptr) {
      EXPECT_EQ(match, nullptr);
    } else {
      ASSERT_NE(match, nullptr);
      EXPECT_EQ(*match, row.want);
    }
  }
}

// The same members in a RAR and in a ZIP archive, the same ARC.FILE_ID_DIZ
// names: both walks pick the same member, the first in archive order that
// matches any name.
TEST(DescriptionChoiceTest, RarAndZipPickTheSameMember) {
  struct Row {
    const char* name;
    Names members;
    Names desc_names;
    const char* want;  // the member's upper-cased base name, "" for none
  } rows[] = {
      {"OnlyDescSdi", {"README.TXT", "DESC.SDI"}, {"DESC.SDI"}, "DESC.SDI"},
      {"DizFirstNamesInArchiveOrder",
       {"FILE_ID.DIZ", "DESC.SDI"},
       {"FILE_ID.DIZ", "DESC.SDI"},
       "FILE_ID.DIZ"},
      {"DizFirstNamesReversed",
       {"FILE_ID.DIZ", "DESC.SDI"},
       {"DESC.SDI", "FILE_ID.DIZ"},
       "FILE_ID.DIZ"},
      {"SdiFirstNamesInArchiveOrder",
       {"DESC.SDI", "FILE_ID.DIZ"},
       {"DESC.SDI", "FILE_ID.DIZ"},
       "DESC.SDI"},
      {"SdiFirstNamesReversed",
       {"DESC.SDI", "FILE_ID.DIZ"},
       {"FILE_ID.DIZ", "DESC.SDI"},
       "DESC.SDI"},
      {"ConfiguredNamesReplaceTheDefault", {"FILE_ID.DIZ"}, {"DESC.SDI"}, ""},
      {"Wildcard", {"README.TXT", "INFO.SDI"}, {"*.SDI"}, "INFO.SDI"},
      {"CaseAndFolder", {"docs/desc.sdi"}, {"Desc.Sdi"}, "DESC.SDI"},
      {"FolderNameIsNotTheMember", {"DESC.SDI/README.TXT"}, {"DESC.SDI"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RarBytes rar;
    rar.Main();
    zip_test::ZipBytes zip;
    // The ZIP member's content carries its own stored name, so the extracted file can show which
    // member it came from. The RAR member needs no data, as the walk only reports which one it
    // found.
    for (const std::string& m : row.members) {
      rar.File({.name = m});
      zip.Member({.name = m, .content = m + " text\r\n"});
    }
    const std::string rar_bytes = rar.Build();
    MemoryByteSource rar_src(rar_bytes);
    const RarFindResult found = FindRarDescriptionMember(rar_src, row.desc_names);
    const std::vector<uint8_t> zip_bytes = zip.Build();
    MemoryByteSource zip_src(zip_bytes);
    FakePlatform platform;
    StatusScreen screen;
    const ZipExtraction extracted =
        ExtractZipDescription(platform, zip_src, "a.zip", "/t", screen, row.desc_names);
    MemoryByteSource zip_again(zip_bytes);
    const int has = ZipHasDescription(zip_again, row.desc_names);

    const std::string want = row.want;
    // The RAR base name is upper-cased here before comparing, while the ZIP member name must
    // already arrive in upper case: docs/desc.sdi gives DESC.SDI on both sides.
    EXPECT_EQ(AsciiUppered(found.base_name), want) << "RAR";
    EXPECT_EQ(extracted.member, want) << "ZIP";
    EXPECT_EQ(has, want.empty() ? 0 : 1);
    if (!want.empty()) {
      EXPECT_EQ(found.status, RarFindStatus::kFound);
      EXPECT_EQ(extracted.status, ZipExtractStatus::kWritten);
      // The output path is upper-cased as a whole, so the directory /t is expected as /T.
      EXPECT_EQ(extracted.path, "/T/" + want);
      // The same stored member on both sides.
      EXPECT_EQ(platform.Content(extracted.path), found.stored_name + " text\r\n");
    }
  }
}

// Without ARC.FILE_ID_DIZ the ZIP reader looks for FILE_ID.DIZ; the RAR
// walk has nothing to look for.
TEST(DescriptionChoiceTest, ZipWithoutConfiguredNamesLooksForFileIdDiz) {
  struct Row {
    const char* name;
    Names members;
    const char* want;
  } rows[] = {
      {"FileIdDiz", {"README.TXT", "file_id.diz"}, "FILE_ID.DIZ"},
      {"DescSdiOnly", {"DESC.SDI"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    zip_test::ZipBytes zip;
    for (const std::string& m : row.members) zip.Member({.name = m, .content = "x\r\n"});
    const std::vector<uint8_t> bytes = zip.Build();
    MemoryByteSource src(bytes);
    FakePlatform platform;
    StatusScreen screen;
    // The names argument is left out, so the default applies. The member file_id.diz shows that
    // case is ignored here too.
    EXPECT_EQ(ExtractZipDescription(platform, src, "a.zip", "/t", screen).member, row.want);
    MemoryByteSource again(bytes);
    // *row.want is the first character, which for "" is the terminating zero and so means that no
    // description is expected.
    EXPECT_EQ(ZipHasDescription(again), *row.want ? 1 : 0);
  }
}

}  // namespace
