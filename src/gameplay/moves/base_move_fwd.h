// BaseMove<> is the lifecycle every move shares; BaseMove<PayloadType> adds the kind's parsed payload.
#pragma once

namespace Kinetra::Gameplay {

template <typename PayloadType = void>
class BaseMove;

}  // namespace Kinetra::Gameplay
