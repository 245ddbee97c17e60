/*
 * Checks that VignetteSelector activates exactly one of its two pictures, chosen on activation
 * from the proportions of the screen.
 */
#include "ui/widgets/vignette_selector.h"

#include <gtest/gtest.h>

#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

TEST(VignetteSelector, ShowsThePictureOfTheCloserShape) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        bool phone;
    };
    // The long side counts against the short one, so portrait 1080 x 2340 is about 2.17 and a
    // phone. 1680 x 1050 is 1.6 and still a tablet, while 1920 x 1080 at 1.78 is a phone, so the
    // limit lies between those two.
    const Case cases[] = {
        {"16:9 desktop", {1920, 1080}, true},
        {"4:3 tablet", {1024, 768}, false},
        {"portrait phone", {1080, 2340}, true},
        {"square", {800, 800}, false},
        {"16:10 laptop", {1680, 1050}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new world for each row, so no picture keeps its state from the row before.
        Testing::HandsFreeWorld scene(row.screen, row.screen);
        Engine::Node& phone = scene.AddRect("Phone", {0, 0}, {1, 1});
        Engine::Node& tablet = scene.AddRect("Tablet", {0, 0}, {1, 1});
        Engine::Node& holder = scene.AddRect("Vignette", {0, 0}, {1, 1});
        holder.SetActive(false);
        auto& selector = holder.AddComponent<VignetteSelector>();
        selector.phoneVignette = Engine::Live<Engine::Node>(&phone);
        selector.tabletVignette = Engine::Live<Engine::Node>(&tablet);
        holder.SetActive(true);
        EXPECT_EQ(phone.ActiveSelf(), row.phone);
        EXPECT_EQ(tablet.ActiveSelf(), !row.phone);
    }
}

}  // namespace
}  // namespace Kinetra::UI::Utilities
