/*
 * Follows the frame changes of the player on its node and writes the matching text into the label,
 * from creation until teardown.
 */
#include "gameplay/run/frame_sequence_text.h"

#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/render/effects.h"
#include "engine/render/image.h"
#include "localization/string_tables.h"

namespace Kinetra::Gameplay {

void FrameSequenceText::OnCreate() {
    if (auto* player = GetNode().GetComponent<Engine::FrameSequencePlayer>()) {
        token_ = player->FrameChanged.Subscribe([this](int frame) { ShowFrame(frame); });
        subscribed_ = true;
    }
    // Shows the first text at once, without waiting for a frame change.
    ShowFrame(0);
}

void FrameSequenceText::OnTeardown() {
    if (!subscribed_) return;
    if (auto* player = GetNode().GetComponent<Engine::FrameSequencePlayer>()) player->FrameChanged.Unsubscribe(token_);
    subscribed_ = false;
}

void FrameSequenceText::ShowFrame(int frame) {
    // A frame outside the list, such as 3 with three texts, counts as empty text: the label is
    // cleared and the image disabled.
    const bool known = frame >= 0 && frame < static_cast<int>(frames.size());
    const std::string shown = known ? frames[static_cast<std::size_t>(frame)] : std::string();
    // The countdown's digits as the language writes them.
    if (label) label->text = Localization::StringTables::LocalizeDigits(shown, Core::GameManager::GetCurrentLanguageCode());
    if (auto* image = GetNode().GetComponent<Engine::Image>()) image->SetEnabled(!shown.empty());
}

}  // namespace Kinetra::Gameplay
