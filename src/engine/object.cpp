#include "engine/object.h"

namespace Engine {

Object::~Object() { *alive_ = false; }

}  // namespace Engine
