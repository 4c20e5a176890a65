/*
 * Tries the masks in list order; the returned pointer refers into the caller's span and lives no
 * longer than it.
 */
#include "archives/description_name.h"

#include "base/text_util.h"

const std::string* MatchingDescriptionName(std::span<const std::string> desc_names,
                                           std::string_view base_name) {
  for (const std::string& mask : desc_names) {
    if (strcmpx(mask, base_name)) return &mask;
  }
  return nullptr;
}
