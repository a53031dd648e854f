#pragma once

#include "cli/listing_format.h"

#include <memory>
#include <optional>
#include <string_view>

namespace lintwin {

// The formats --format names.
enum class ListingStyle { Plain, Grep, Json, Csv };

// The style --format=`name` asks for; nothing for a name it does not know.
std::optional<ListingStyle> listingStyleNamed(std::string_view name);

std::unique_ptr<ListingFormat> makeListingFormat(ListingStyle style, ListedFiles files,
                                                 char recordEnd, bool countGroups);

}  // namespace lintwin
