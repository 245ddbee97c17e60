// Something whose opacity can be set as a whole, such as a canvas group: the least a fade needs.
// The rendering layer's canvas group derives from it.
#pragma once

#include "engine/component.h"

namespace Orvo::CommonToolkit::Sequencing {

class AlphaTarget : public Engine::Component {
public:
    virtual float Alpha() const = 0;
    // 0 is transparent, 1 opaque.
    virtual void SetAlpha(float alpha) = 0;
};

}  // namespace Orvo::CommonToolkit::Sequencing
