#pragma once
// The description sources of a run with archive support: FILE_ID.DIZ out of
// RAR, ZIP and external archives, upload header files, and the ADD_DIZ,
// ADD_HDR, DEL_HDR and -diz steps.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "areas/archive_description.h"
#include "areas/describe_records.h"

class ArchiveSources : public DescriptionSources {
 public:
  // The start drive and directory of the mode: capture files go there.
  // Without WRITE_FILE_ID_DIZ no FILE_ID.DIZ is rendered or added.
  ArchiveSources(int start_drive, std::string start_directory,
                 FileIdDizWriter write_file_id_diz = {});

  int IdentifyArchive(DescribeContext& ctx, std::string_view path) override;
  void SourceArchive(DescribeContext& ctx, DescribeTarget& target, int kind) override;
  void SourceHeader(DescribeContext& ctx, DescribeTarget& target) override;
  void AddMissingDescription(DescribeContext& ctx, DescribeTarget& target) override;

 private:
  DescriptionOps Ops(DescribeContext& ctx);
  // The header file exists when the area has a header definition and the
  // file opens.
  bool HeaderExists(DescribeContext& ctx, const DescribeTarget& target) const;
  void ReadHeader(DescribeContext& ctx, DescribeTarget& target, const std::string& header);
  void SourceRarOrZip(DescribeContext& ctx, DescribeTarget& target, int kind,
                      std::unique_ptr<ByteSource> opened);
  void SourceExternal(DescribeContext& ctx, DescribeTarget& target, size_t external);

  int start_drive_;
  std::string start_directory_;
  FileIdDizWriter write_file_id_diz_;
  std::optional<bool> work_directory_exists_;
  // The archive IdentifyArchive opened, handed to the reader of its kind.
  std::string opened_path_;
  std::unique_ptr<ByteSource> opened_;
};
