/*
 * Builds the media files that camera tests read, by running ffmpeg through the shell or writing
 * bytes directly. Both writers skip a file that exists; otherwise they fill a temporary file
 * beside it and rename that into place. TestMedia runs them once per process and hands out the
 * paths.
 */
#include "support/camera_test_media.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace Engine::CameraTesting {

// The arguments reach the shell unchanged, so paths in them need quoting first.
bool RunFfmpeg(const std::string& arguments) {
    const std::string ffmpeg = KINETRA_FFMPEG_EXECUTABLE;
    if (ffmpeg.empty()) return false;
    const std::string command = "\"" + ffmpeg + "\" -nostdin -v error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The random number keeps processes making the same file apart, and staying in the output's folder
// keeps the rename within one file system.
std::filesystem::path Unfinished(const std::filesystem::path& output) {
    std::random_device random;
    // The extension stays last: ffmpeg picks the container by it.
    return output.parent_path() / ("unfinished-" + std::to_string(random()) + "-" + output.filename().string());
}

}  // namespace

void MakeMediaFile(const std::string& arguments, const std::filesystem::path& output) {
    // An existing file is kept even if the arguments have changed; delete it to have it made anew.
    if (std::filesystem::exists(output)) return;
    const auto unfinished = Unfinished(output);
    if (!RunFfmpeg(arguments + " " + Quoted(unfinished)) || !std::filesystem::exists(unfinished))
        throw std::runtime_error("ffmpeg could not make " + output.string());
    std::filesystem::rename(unfinished, output);
}

void WriteMediaFile(const std::string& bytes, const std::filesystem::path& output) {
    if (std::filesystem::exists(output)) return;
    const auto unfinished = Unfinished(output);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the rename.
    std::ofstream(unfinished, std::ios::binary) << bytes;
    std::filesystem::rename(unfinished, output);
}

const Media& TestMedia() {
    // If making a file throws, the static stays uninitialised and the next call tries again.
    static const Media media = [] {
        const std::filesystem::path folder = KINETRA_CAMERA_TEST_MEDIA_DIR;
        std::filesystem::create_directories(folder);
        Media made;
        made.folder = folder;
        made.counterClip = folder / "counter.mp4";
        // The keyframe interval of 100 exceeds the 6 frames, so later frames can depend on earlier
        // ones.
        MakeMediaFile("-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 6 -c:v mpeg4 -q:v 3 -g 100", made.counterClip);
        made.fastClip = folder / "fast.mp4";
        MakeMediaFile("-f lavfi -i testsrc=size=160x120:rate=50 -t 2 -c:v mpeg4 -q:v 5", made.fastClip);
        made.redMjpeg = folder / "red.avi";
        MakeMediaFile("-f lavfi -i color=c=red:size=160x120:rate=10 -frames:v 10 -c:v mjpeg -q:v 2", made.redMjpeg);
        made.blueYuyv = folder / "blue.nut";
        MakeMediaFile("-f lavfi -i color=c=blue:size=160x120:rate=10 -frames:v 10 -c:v rawvideo -pix_fmt yuyv422", made.blueYuyv);
        made.greenPng = folder / "green.png";
        // In ffmpeg, lime is full green (0, 255, 0); its "green" is only half as bright.
        MakeMediaFile("-f lavfi -i color=c=lime:size=64x32 -frames:v 1", made.greenPng);
        made.greenJpeg = folder / "green.jpg";
        MakeMediaFile("-f lavfi -i color=c=lime:size=64x32 -frames:v 1 -q:v 2", made.greenJpeg);
        made.nutStream = folder / "stream.nut";
        MakeMediaFile("-f lavfi -i testsrc=size=160x120:rate=10 -frames:v 8 -c:v mjpeg -f nut", made.nutStream);
        made.notAnImage = folder / "broken.png";
        WriteMediaFile("this is not a picture", made.notAnImage);
        return made;
    }();
    return media;
}

}  // namespace Engine::CameraTesting
