// Dates in the preference store, kept as their tick count in decimal text.
#pragma once
#include <string_view>
#include "toolkit/sequencing/date_time.h"

namespace Kinetra::Utility {

class PreferenceExtensions {
public:
    using DateTime = Orvo::CommonToolkit::Sequencing::DateTime;

    // Writes the store to disk now when `save`.
    static void SetDateTime(std::string_view key, const DateTime& date, bool save);
    // The date of the stored tick count; tick 0 when the key is missing or not a number in range.
    static DateTime GetDateTime(std::string_view key);
};

}  // namespace Kinetra::Utility
