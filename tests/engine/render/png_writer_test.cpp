/*
 * Saves an image to a temporary folder and loads it back, then makes the disk look full to see
 * that a failed write is reported and leaves the earlier file alone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "engine/render/pixel_image.h"
#include "engine/render/png_writer.h"
#include "support/temporary_folder.h"

using namespace Engine;

namespace {

// Ignores the path it is given: on Linux /dev/full opens normally but fails each write with
// ENOSPC.
int OpenDevFull(const char*, int, mode_t) { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }

TEST(PngWriterTest, WrittenImagesReadBackAndAFullDiskIsAFailure) {
    KinetraTesting::TemporaryFolder folder("png");
    PixelImage image(7, 5, Color(1, 0, 0, 1));
    *image.Pixel(3, 2) = 0;
    const auto path = folder / "shot.png";
    ASSERT_TRUE(image.SavePng(path));
    const auto loaded = PixelImage::Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width, 7);
    EXPECT_EQ(loaded->rgba, image.rgba);

    // A full disk keeps the earlier screenshot whole and says so.
    FileWriterCallsForTesting().open = &OpenDevFull;
    const auto full = WritePng(path, 2, 2, PixelImage(2, 2).rgba.data());
    // The replaced call is shared state, so it goes back before the checks and saves that follow.
    RestoreFileWriterCalls();
    EXPECT_FALSE(full);
    EXPECT_NE(full.error.find("No space left"), std::string::npos) << full.error;
    EXPECT_EQ(PixelImage::Load(path)->rgba, image.rgba);
    EXPECT_FALSE(image.SavePng("/dev/full"));
    EXPECT_FALSE(PixelImage().SavePng(folder / "empty.png"));
}

}  // namespace
