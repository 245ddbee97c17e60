// The media player seen from rendering: a component that decodes a video into a texture. This base
// plays nothing (no frame yet); the media layer derives the real player from it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.h"

namespace Engine {

class Texture;

class VideoPlayer : public Component {
public:
    // Index of the frame in the texture; negative before the first frame.
    virtual std::int64_t Frame() const { return -1; }
    // The texture the frames are decoded into; null before the first frame.
    virtual std::shared_ptr<Texture> GetTexture() const { return nullptr; }
};

}  // namespace Engine
