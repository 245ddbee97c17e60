/*
 * Runs one scene-wired call by finding the named method through reflection; a missing target is
 * skipped silently, a missing method is logged.
 */
#include "engine/wired_event.h"

#include "engine/node.h"

namespace Engine {

void InvokeWiredCall(const WiredCall& call, const nlohmann::json& eventArgument) {
    Component* target = call.target.Get();
    if (!target) return;
    const TypeInfo* type = target->Type();
    const MethodInfo* method = type ? type->FindMethod(call.method) : nullptr;
    if (!method) {
        Log::Error("Wired call: ", target->TypeName(), " on '", target->GetNode().Path(), "' has no method ",
                   call.method);
        return;
    }
    // The call's own argument wins; a null one falls back to the event's.
    method->invoke(*target, call.argument.is_null() ? eventArgument : call.argument);
}

}  // namespace Engine
