// Prints the measurement behind the colour table's match threshold: for each band, the worst distance
// to its own light-adjusted reference and the nearest distance of the other colours of its table,
// skin tones and greys, over half to 1.4 times normal exposure (effective CIELAB distance, as the band
// finder compares). LABComparisonThreshold must lie between. Exits 1 when it does not.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "support/band_separation.h"
#include "bands/colors/band_colors.h"

int main() {
    using Kinetra::Core::Colors::BandColors;
    using Kinetra::Core::Colors::ColorName;
    namespace Bands = Kinetra::Testing::Bands;
    const BandColors& table = BandColors::Instance();
    std::printf("LABComparisonThreshold %.2f, exposures %.1f..%.1f\n", static_cast<double>(table.LABThreshold()),
                static_cast<double>(Bands::Exposures.front()), static_cast<double>(Bands::Exposures.back()));
    std::printf("%-11s %8s %8s %8s %8s\n", "band", "own max", "others", "skin", "greys");
    float worstOwn = 0.0f;
    float nearestForeign = std::numeric_limits<float>::max();
    for (int key = 0; key < BandColors::CombinedLength; ++key) {
        const auto s = Bands::MeasureSeparation(table, key);
        worstOwn = std::max(worstOwn, s.ownWorst);
        nearestForeign = std::min({nearestForeign, s.otherNearest, s.skinNearest, s.greyNearest});
        std::printf("%-11s %8.2f %8.2f %8.2f %8.2f\n", std::string(ToString(static_cast<ColorName>(key))).c_str(),
                    static_cast<double>(s.ownWorst), static_cast<double>(s.otherNearest),
                    static_cast<double>(s.skinNearest), static_cast<double>(s.greyNearest));
    }
    std::printf("worst own %.2f, threshold %.2f, nearest foreign %.2f\n", static_cast<double>(worstOwn),
                static_cast<double>(table.LABThreshold()), static_cast<double>(nearestForeign));
    return worstOwn < table.LABThreshold() && table.LABThreshold() < nearestForeign ? 0 : 1;
}
