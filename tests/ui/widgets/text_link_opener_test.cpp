/*
 * Checks how TextLinkOpener turns a screen point into a link and what it does when that link is
 * opened. SetUp lays out one line of text with two links; At computes the screen point of a
 * character by measuring the text before it, and LinkAt is asked about that point. Opening goes
 * through LinkConfirm::prompt, which is shared by all openers, so the test that installs a prompt
 * also clears it.
 */
#include "ui/widgets/text_link_opener.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/render/text_layout.h"
#include "ui/widgets/link_confirm.h"
#include "support/hands_free_fixture.h"

namespace Kinetra::UI::Utilities {
namespace {

// One left-aligned line in an 800 x 100 box centred at (960, 540): its text starts at x = 560.
class Links : public ::testing::Test {
protected:
    // The link texts must occur in the label's string, since a hit is found through the characters
    // they cover. The Step gives the scene a frame before any point is tested.
    void SetUp() override {
        Engine::Node& node = scene.AddRect("Terms", {960, 540}, {800, 100});
        label = &node.AddComponent<Engine::Text>();
        label->text = "Read the privacy policy or the credits.";
        label->fontSize = 32;
        label->alignment = Engine::TextAnchor::UpperLeft;
        opener = &node.AddComponent<TextLinkOpener>();
        opener->links = {{"privacy policy", "https://example.org/privacy"}, {"credits", ""}};
        scene.Step();
    }
    // The screen point just inside the given character of the line.
    glm::vec2 At(std::size_t characterIndex) const {
        Engine::TextSettings settings;
        settings.fontSize = 32;
        settings.text = label->text.substr(0, characterIndex);
        const float before = settings.text.empty() ? 0 : Engine::LayoutText(settings).widestLine;
        // The box spans x 560 to 1360 and y 490 to 590, with y growing upwards. 16 px under the
        // top edge is the middle of a 32 px line, and 3 px to the right lands inside the character
        // instead of on its edge.
        return {560 + before + 3, 540 + 50 - 16};
    }
    std::string LinkTextAt(glm::vec2 point) {
        const std::optional<TextLink> link = opener->LinkAt(point);
        return link ? link->text : "none";
    }

    Testing::HandsFreeWorld scene;
    Engine::Text* label = nullptr;
    TextLinkOpener* opener = nullptr;
};

TEST_F(Links, APointFindsTheLinkWhoseTextItFalls) {
    struct Case {
        const char* name;
        glm::vec2 point;
        const char* link;
    };
    const std::string& text = label->text;
    // The privacy link covers characters 9 to 22: "policy" starts at 17, so adding 5 gives its
    // last letter, and the "o" of "or" at 24 is already outside.
    const Case cases[] = {
        {"before any link", At(0), "none"},
        {"first letter of a link", At(text.find("privacy")), "privacy policy"},
        {"last letter of a link", At(text.find("policy") + 5), "privacy policy"},
        {"just after a link", At(text.find(" or")+1), "none"},
        {"second link", At(text.find("credits") + 2), "credits"},
        {"below the line", {700, 450}, "none"},
        {"outside the box", {100, 100}, "none"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LinkTextAt(row.point), row.link);
    }
}

// A link goes to the installed prompt, never to the opener itself; with no prompt nothing opens.
TEST_F(Links, ALinkAsksThePromptAndOneWithoutATargetSaysSo) {
    Engine::LogCapture log;
    std::vector<std::string> asked;
    UI::Utilities::LinkConfirm::prompt = [&asked](const std::string& url) { asked.push_back(url); };
    // LinkAt returns an optional that is dereferenced unchecked, so these points must hit a link.
    EXPECT_TRUE(opener->OpenLink(*opener->LinkAt(At(label->text.find("privacy")))));
    EXPECT_FALSE(opener->OpenLink(*opener->LinkAt(At(label->text.find("credits")))));
    EXPECT_EQ(asked, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Link [credits] has no target!"));

    // Clearing the prompt sets up the second half and also drops the lambda, which refers to the
    // local list and must not outlive it.
    UI::Utilities::LinkConfirm::prompt = nullptr;
    EXPECT_FALSE(opener->OpenLink(*opener->LinkAt(At(label->text.find("privacy")))));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "No link prompt installed"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Information, "Would open")) << "nothing reached the opener";
}

TEST_F(Links, ALinkWhoseTextIsNotInTheStringIsNeverHit) {
    opener->links = {{"licences", "https://example.org/licences"}};
    // Every third character is enough to cross the whole line: 39 characters give 13 points.
    for (std::size_t index = 0; index < label->text.size(); index += 3) EXPECT_EQ(LinkTextAt(At(index)), "none");
}

}  // namespace
}  // namespace Kinetra::UI::Utilities
