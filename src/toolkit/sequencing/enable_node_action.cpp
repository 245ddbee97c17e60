/*
 * Asks Enable once per run and applies that one answer to each target whose handle is still live.
 */
#include "toolkit/sequencing/enable_node_action.h"

namespace Orvo::CommonToolkit::Sequencing {

void EnableNodeAction::PerformImpl(bool /*immediate*/) {
    const bool active = Enable();
    for (const Engine::Live<Engine::Node>& target : targets.Get())
        if (target) target->SetActive(active);
}

}  // namespace Orvo::CommonToolkit::Sequencing
