#pragma once
// Which member of an archive holds its description. Every archive walk takes
// the first member, in archive order, whose base name matches one of the
// configured description-file names (ARC.FILE_ID_DIZ, masks for strcmpx,
// letter case ignored); the order of the names only decides which of them
// is reported as the match.

#include <span>
#include <string>
#include <string_view>

// The first of desc_names that base_name matches, nullptr when none does.
[[nodiscard]] const std::string* MatchingDescriptionName(std::span<const std::string> desc_names,
                                                         std::string_view base_name);
