/*
 * Checks that a TextAutosizeGroup gives its labels one shared largest font size, set by the label
 * that needs the smallest. Build fills the column while it is inactive and switches it on last, so
 * the first fit sees the finished list of texts. The tests then change a string, a minimum, a
 * label's visibility or the language, and refit through UpdateTextMeshes, the locale or a scene
 * step. The fits counter, fed by onResized, tells whether a refit really ran.
 */
#include "ui/widgets/text_autosize_group.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/locale.h"
#include "engine/render/layout.h"
#include "support/hands_free_fixture.h"

namespace Kinetra {
namespace {

// Menu labels 300 x 80 in a column (48 px fits a short one); the group is made before it is enabled.
class CommonSize : public ::testing::Test {
protected:
    void Build(const std::vector<std::string>& strings, int minimum = 10) {
        column = &scene.AddRect("Menu", {960, 540}, {300, 400});
        column->SetActive(false);
        column->AddComponent<Engine::VerticalLayoutGroup>().spacing = 10;
        for (std::size_t index = 0; index < strings.size(); ++index) {
            auto& text = scene.AddRect("Label" + std::to_string(index), {0, 0}, {300, 80}, column).AddComponent<Engine::Text>();
            text.text = strings[index];
            text.fontSize = 40;
            text.resizeTextMaxSize = 48;
            text.resizeTextMinSize = minimum;
            text.horizontalOverflow = Engine::HorizontalWrapMode::Overflow;
            texts.push_back(&text);
        }
        group = &column->AddComponent<TextAutosizeGroup>();
        for (Engine::Text* text : texts) group->textMeshes.emplace_back(text);
        // Subscribed before activation so that the first fit is counted too: fits is already 1
        // when Build returns.
        group->onResized.Subscribe([this] { ++fits; });
        column->SetActive(true);
    }
    std::vector<int> MaxSizes() const {
        std::vector<int> sizes;
        for (const Engine::Text* text : texts) sizes.push_back(text->resizeTextMaxSize);
        return sizes;
    }

    Testing::HandsFreeWorld scene;
    Engine::Node* column = nullptr;
    TextAutosizeGroup* group = nullptr;
    std::vector<Engine::Text*> texts;
    int fits = 0;
};

TEST_F(CommonSize, OneLongTextSetsTheSizeOfAll) {
    Build({"Play", "Leaderboard of every song and every player", "Help"});
    EXPECT_TRUE(group->IsInitialized());
    EXPECT_EQ(group->OriginalMaxSize(), 48);
    const int common = group->CommonSize();
    EXPECT_LT(common, 40) << "the long label had to shrink";
    EXPECT_EQ(MaxSizes(), (std::vector<int>(3, common)));
    for (Engine::Text* text : texts) EXPECT_LE(text->AppliedFontSize(), common);
    // The upper bound above would also hold if every label shrank on its own; the exact match
    // shows that a short label really uses the shared size.
    EXPECT_EQ(texts[0]->AppliedFontSize(), common) << "the short ones follow the long one";
    EXPECT_EQ(fits, 1);
}

TEST_F(CommonSize, NoTextGoesBelowItsOwnMinimum) {
    Build({"Play", "An extremely long label that can never fit in three hundred pixels", "Help"}, 10);
    // The common size falls below 30 here, so this label stops at its own 30 while the third one
    // takes the common size.
    texts[0]->resizeTextMinSize = 30;
    group->UpdateTextMeshes();
    EXPECT_EQ(texts[0]->resizeTextMaxSize, 30);
    EXPECT_EQ(texts[2]->resizeTextMaxSize, group->CommonSize());
    EXPECT_LT(group->CommonSize(), 30);
}

TEST_F(CommonSize, AHiddenTextDoesNotHoldTheOthersBack) {
    Build({"Play", "Leaderboard of every song and every player", "Help"});
    texts[1]->GetNode().SetActive(false);
    // With the long label inactive the result climbs back to 48, so a refit has to start from the
    // original maximum and not from the size the last fit left behind.
    group->UpdateTextMeshes();
    EXPECT_EQ(group->CommonSize(), 48);
}

TEST_F(CommonSize, RefitsOnALanguageChangeAndOnANewString) {
    Build({"Play", "Scores", "Help"});
    const int wide = group->CommonSize();
    EXPECT_EQ(wide, 48);
    // The localisation writes a longer string and then announces the language.
    texts[1]->text = "Classement de toutes les chansons";
    const std::string before = Engine::Locale::Current();
    // Picks whichever language is not current, so that this is a real change. The fit happens
    // inside the call, without a Step: one from Build and this one make 2.
    Engine::Locale::Set(before == "fr" ? "en" : "fr");
    EXPECT_EQ(fits, 2);
    EXPECT_LT(group->CommonSize(), wide);
    // Puts the shared language back for later tests. This may fit again, so fitsBefore is read
    // only afterwards.
    Engine::Locale::Set(before);
    // A string changed without a language change is seen after the frame's updates.
    const int fitsBefore = fits;
    texts[1]->text = "Scores";
    scene.Step();
    EXPECT_EQ(fits, fitsBefore + 1);
    EXPECT_EQ(group->CommonSize(), 48);
    scene.Step();
    EXPECT_EQ(fits, fitsBefore + 1) << "no change, no fit";
}

TEST_F(CommonSize, AGroupWithoutTextsStaysIdle) {
    column = &scene.AddRect("Empty", {960, 540}, {300, 400});
    column->SetActive(false);
    group = &column->AddComponent<TextAutosizeGroup>();
    // A single empty entry: it has to be dropped from the list, which leaves the group nothing to
    // fit.
    group->textMeshes.emplace_back();
    column->SetActive(true);
    scene.Step();
    EXPECT_FALSE(group->IsInitialized());
    EXPECT_TRUE(group->textMeshes.empty());
}

}  // namespace
}  // namespace Kinetra
