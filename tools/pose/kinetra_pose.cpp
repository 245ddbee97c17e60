// kinetra-pose IMAGE|VIDEO [--json] [--overlay OUT.png] [--threads N]
//
// Runs the pose model on a picture or on every frame of a video and prints the skeletons the game's
// pose provider would publish (x and y normalised to the image, hands extended, people kept in place
// from frame to frame). --json prints one document per image or frame:
//   {"width": W, "height": H, "people": [{"score": S, "points": {"Head": [x, y, c], ...}}]}
// --overlay draws the skeletons over the image (a video: over its last frame) into a PNG. --threads defaults
// to the processors the process may use, at most 4.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/log.h"
#include "engine/pose/image_feature.h"
#include "engine/pose/thread_pool.h"
#include "pose_overlay.h"
#include "still_image.h"
#include "tracking/bodytracking/pose_estimator.h"
#include "tracking/bodytracking/pose_skeleton_conversion.h"
#include "tracking/bodytracking/pose_skeleton_json.h"

// kinetra-pose itself reads PNG and JPEG pictures with libpng and libjpeg and hands anything else to its
// sibling kinetra-pose-video, the same program built with FFmpeg, whose libraries take longer to load than
// the whole run on a picture.
#if KINETRA_POSE_TOOL_VIDEO
#include "engine/camera/image_file.h"
#include "engine/camera/video_reader.h"
#endif

namespace {

using namespace Kinetra::Core::BodyTracking;

struct Options {
    std::filesystem::path input;
    bool json = false;
    std::optional<std::filesystem::path> overlay;
    // A one-shot run uses the processors it may run on, up to the pool's limit.
    int threads = std::min(Engine::Pose::ThreadPool::MaximumThreads, Engine::Pose::ThreadPool::AvailableCores());
};

constexpr std::string_view Usage = "usage: kinetra-pose IMAGE|VIDEO [--json] [--overlay OUT.png] [--threads N]\n";

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--json") options.json = true;
        else if (argument == "--overlay" && index + 1 < argc) options.overlay = argv[++index];
        else if (argument == "--threads" && index + 1 < argc) {
            const std::string_view value = argv[++index];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.threads);
            if (error != std::errc() || end != value.data() + value.size() || options.threads < 1 || options.threads > 4) {
                std::cerr << "--threads takes a number from 1 to 4\n";
                return std::nullopt;
            }
        } else if (!argument.starts_with("--") && options.input.empty()) options.input = argument;
        else {
            std::cerr << "unknown or incomplete option: " << argument << '\n';
            return std::nullopt;
        }
    }
    if (options.input.empty()) return std::nullopt;
    return options;
}

#if KINETRA_POSE_TOOL_VIDEO
bool IsStillImage(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" || extension == ".webp";
}
#else
// Runs kinetra-pose-video from this program's folder with the same arguments; returns only on failure.
int HandOverToVideoTool(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path sibling = (error ? std::filesystem::path(argv[0]) : self).parent_path() / "kinetra-pose-video";
    argv[0] = const_cast<char*>(sibling.c_str());
    execv(sibling.c_str(), argv);
    std::cerr << "kinetra-pose: videos and pictures other than PNG and JPEG need " << sibling.string()
              << ", which could not be started\n";
    return 1;
}
#endif

class Run {
public:
    Run(const Options& runOptions, IPoseEstimator& poseEstimator)
        : options(runOptions), estimator(poseEstimator),
          feature(poseEstimator.InputSize(), poseEstimator.Normalisation(), Engine::Pose::AspectMode::AspectFit) {}

    void Process(const Engine::CameraFrame& frame, int frameIndex) {
        feature.Assign(frame.pixels, frame.width, frame.height);
        const std::vector<Engine::Pose::DetectedPose> poses = estimator.Predict(feature);
        std::vector<int> order;
        SkeletonArray skeletons = PoseSkeletonConversion::Track(previous ? &*previous : nullptr,
                                                                PoseSkeletonConversion::ConvertPoses(poses, frame.width, frame.height),
                                                                0.0f, &order);
        std::vector<float> scores;
        for (const int index : order) scores.push_back(poses[static_cast<std::size_t>(index)].score);
        if (options.json) std::cout << SkeletonsToJson(skeletons, scores, frame.width, frame.height).dump() << '\n';
        else PrintText(skeletons, scores, frame, frameIndex);
        previous = skeletons;
    }

    bool WriteOverlay(const Engine::CameraFrame& frame) const {
        Engine::PixelImage image;
        image.width = frame.width;
        image.height = frame.height;
        image.rgba = frame.pixels;
        Kinetra::Tools::DrawSkeletons(image, previous ? *previous : SkeletonArray{});
        std::string error;
        if (Kinetra::Tools::WritePng(*options.overlay, image.width, image.height, image.rgba.data(), error)) return true;
        std::cerr << "kinetra-pose: cannot write " << options.overlay->string() << ": " << error << '\n';
        return false;
    }

private:
    static void PrintText(const SkeletonArray& skeletons, const std::vector<float>& scores, const Engine::CameraFrame& frame,
                          int frameIndex) {
        std::printf("%s%d x %d: %zu %s\n", frameIndex >= 0 ? ("frame " + std::to_string(frameIndex) + ", ").c_str() : "", frame.width,
                    frame.height, skeletons.size(), skeletons.size() == 1 ? "person" : "people");
        for (std::size_t person = 0; person < skeletons.size(); ++person) {
            std::printf("  person %zu (score %.3f)\n", person, static_cast<double>(scores[person]));
            for (int index = 0; index < TrackedSkeletalPoints::NumberOfBodyPoints; ++index) {
                const auto type = static_cast<BodyPointType>(index);
                const glm::vec3& point = skeletons[person].GetPoint(type);
                std::printf("    %-14s x %.4f  y %.4f  c %.3f\n", std::string(BodyPointName(type)).c_str(), static_cast<double>(point.x),
                            static_cast<double>(point.y), static_cast<double>(point.z));
            }
        }
    }

    const Options& options;
    IPoseEstimator& estimator;
    Engine::Pose::ImageFeature feature;
    std::optional<SkeletonArray> previous;
};

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetStderrLevel(Engine::LogLevel::Warning);
    // Asking for the usage is not a mistake: it goes to stdout with success.
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::cout << Usage;
            return 0;
        }
    }
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << Usage;
        return 2;
    }
#if !KINETRA_POSE_TOOL_VIDEO
    if (!Kinetra::Tools::IsLeanStillImage(options->input)) return HandOverToVideoTool(argv);
#endif
    std::unique_ptr<PoseModelEstimator> estimator;
    try {
        estimator = std::make_unique<PoseModelEstimator>(std::filesystem::path(), options->threads);
    } catch (const std::exception& error) {
        std::cerr << "kinetra-pose: " << error.what() << '\n';
        return 3;
    }
    Run run(*options, *estimator);
    try {
        if (Kinetra::Tools::IsLeanStillImage(options->input)) {
            const Engine::CameraFrame image = Kinetra::Tools::ReadStillImage(options->input);
            run.Process(image, -1);
            if (options->overlay && !run.WriteOverlay(image)) return 1;
            return 0;
        }
#if KINETRA_POSE_TOOL_VIDEO
        if (IsStillImage(options->input)) {
            const Engine::SharedCameraFrame image = Engine::DecodeImageFile(options->input);
            run.Process(*image, -1);
            if (options->overlay && !run.WriteOverlay(*image)) return 1;
            return 0;
        }
        Engine::VideoReader reader(options->input.string());
        Engine::CameraFrame frame;
        int frameIndex = 0;
        while (reader.ReadFrame(frame) == Engine::VideoReader::ReadResult::Frame) run.Process(frame, frameIndex++);
        if (frameIndex == 0) {
            std::cerr << "kinetra-pose: " << options->input.string() << " holds no frames\n";
            return 1;
        }
        if (options->overlay && !run.WriteOverlay(frame)) return 1;
        return 0;
#endif
    } catch (const std::exception& error) {
        std::cerr << "kinetra-pose: " << error.what() << '\n';
        return 1;
    }
}
