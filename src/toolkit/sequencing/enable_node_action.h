// Switches every node of `targets` on when performed (a subclass answering false from Enable
// switches them off).
//
// Scene fields: those of BaseMonoPerform, "targets" (a list of node references, or a provider of one).
#pragma once

#include <vector>

#include "engine/node.h"
#include "toolkit/memory/source_reference.h"
#include "toolkit/sequencing/base_mono_perform.h"

namespace Orvo::CommonToolkit::Sequencing {

class EnableNodeAction : public BaseMonoAction {
public:
    MemoryManagement::SourceReference<std::vector<Engine::Live<Engine::Node>>> targets;

    virtual bool Enable() const { return true; }

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoPerform::Reflect(type);
        type.Field("targets", &EnableNodeAction::targets);
    }

protected:
    void PerformImpl(bool immediate) override;
};

}  // namespace Orvo::CommonToolkit::Sequencing
