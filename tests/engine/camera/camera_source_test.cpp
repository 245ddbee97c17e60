/*
 * Checks how the camera option text becomes a CameraSource and is printed back, using the built-in
 * forms alone. A table gives the expected kind, path and printed text for each input, and a prefix
 * with nothing after it must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/camera/camera_source.h"

using Engine::CameraSource;
using Kind = Engine::CameraSource::Kind;

namespace {

// canonical is what ToString gives. It differs from text for the empty option alone, which prints
// as auto.
struct ParseCase {
    const char* text;
    Kind kind;
    const char* path;
    const char* canonical;
};

TEST(CameraSourceTest, ParsesEveryFormOfTheOption) {
    const ParseCase cases[] = {
        {"", Kind::Auto, "", "auto"},
        {"auto", Kind::Auto, "", "auto"},
        {"none", Kind::None, "", "none"},
        {"/dev/video2", Kind::Device, "/dev/video2", "/dev/video2"},
        {"file:clips/dance.mp4", Kind::File, "clips/dance.mp4", "file:clips/dance.mp4"},
        {"image:/tmp/a:b.png", Kind::Image, "/tmp/a:b.png", "image:/tmp/a:b.png"},
        // Only the exact words are keywords; anything else is a device path.
        {"Auto", Kind::Device, "Auto", "Auto"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        const CameraSource source = CameraSource::Parse(entry.text);
        EXPECT_EQ(source.kind, entry.kind);
        EXPECT_EQ(source.path, entry.path);
        EXPECT_EQ(source.ToString(), entry.canonical);
        // The printed form must parse to an equal source, so a printed setting can be read in
        // again without changing its meaning.
        EXPECT_EQ(CameraSource::Parse(source.ToString()), source);
    }
}

TEST(CameraSourceTest, PrefixWithoutPathIsRejected) {
    EXPECT_THROW(CameraSource::Parse("file:"), std::invalid_argument);
    EXPECT_THROW(CameraSource::Parse("image:"), std::invalid_argument);
}

}  // namespace
