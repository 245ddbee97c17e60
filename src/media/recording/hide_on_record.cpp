/*
 * Keeps a static list of live markers, so that one HideAll and RestoreAll pair switches each of
 * their nodes.
 */
#include "media/recording/hide_on_record.h"

#include <algorithm>

#include "engine/node.h"

namespace Kinetra {

// Needs a RestoreAll before the next call, which would otherwise save the hidden state.
void HideOnRecord::HideAll() {
    for (HideOnRecord* item : instances_) {
        item->previousActivationState = item->GetNode().ActiveSelf();
        item->GetNode().SetActive(false);
    }
}

void HideOnRecord::RestoreAll() {
    for (HideOnRecord* item : instances_) item->GetNode().SetActive(item->previousActivationState);
}

void HideOnRecord::OnCreate() {
    previousActivationState = GetNode().ActiveSelf();
    instances_.push_back(this);
}

void HideOnRecord::OnTeardown() { std::erase(instances_, this); }

}  // namespace Kinetra
