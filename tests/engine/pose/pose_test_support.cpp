// Fixture access and graph building for the pose runtime tests.
#include "pose_test_support.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace PoseTestSupport {
namespace {

std::string EncodeBase64(const std::string& text) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    unsigned int accumulator = 0;
    int bits = 0;
    for (const unsigned char character : text) {
        accumulator = (accumulator << 8) | character;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            result.push_back(alphabet[(accumulator >> bits) & 0x3Fu]);
        }
    }
    if (bits > 0) result.push_back(alphabet[(accumulator << (6 - bits)) & 0x3Fu]);
    while (result.size() % 4 != 0) result.push_back('=');
    return result;
}

// Round to nearest float16; the test values are all representable.
std::uint16_t FloatToHalf(const float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int>((bits >> 23) & 0xFFu) - 127 + 15;
    const std::uint32_t mantissa = bits & 0x7FFFFFu;
    if ((bits & 0x7FFFFFFFu) == 0) return static_cast<std::uint16_t>(sign);
    if (exponent <= 0 || exponent >= 31) throw std::invalid_argument("test value outside the normal float16 range");
    return static_cast<std::uint16_t>(sign | (static_cast<std::uint32_t>(exponent) << 10) | ((mantissa + 0x1000u) >> 13));
}

}  // namespace

std::filesystem::path FixturePath(const std::string& name) { return std::filesystem::path(KINETRA_POSE_FIXTURES_DIR) / name; }

RgbaImage LoadPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        throw std::runtime_error("Cannot read PNG " + path.string() + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0)
        throw std::runtime_error("Cannot decode PNG " + path.string() + ": " + image.message);
    return result;
}

const Engine::Pose::PoseModelData* InstalledModel() {
    static const auto data = []() -> std::unique_ptr<Engine::Pose::PoseModelData> {
        if (!std::filesystem::exists(Engine::Pose::PoseModelData::InstalledPath())) return nullptr;
        return std::make_unique<Engine::Pose::PoseModelData>(Engine::Pose::PoseModelData::Load());
    }();
    return data.get();
}

GraphBuilder& GraphBuilder::Node(const std::string& name, const std::string& op, std::vector<std::string> inputs,
                                 nlohmann::json attributes) {
    nodes.push_back({{"name", name}, {"op", op}, {"input", std::move(inputs)}, {"attr", std::move(attributes)}});
    return *this;
}

GraphBuilder& GraphBuilder::FloatConstant(const std::string& name, std::vector<std::int64_t> shape,
                                          const std::vector<float>& values) {
    Node(name, "Const", {});
    weights.push_back({{"name", name}, {"shape", shape}, {"dtype", "float32"}, {"quantization", {{"dtype", "float16"}}}});
    for (const float value : values) {
        const std::uint16_t half = FloatToHalf(value);
        bytes.push_back(static_cast<std::uint8_t>(half & 0xFFu));
        bytes.push_back(static_cast<std::uint8_t>(half >> 8));
    }
    return *this;
}

GraphBuilder& GraphBuilder::IntConstant(const std::string& name, std::vector<std::int64_t> shape,
                                        const std::vector<std::int32_t>& values) {
    Node(name, "Const", {});
    weights.push_back({{"name", name}, {"shape", shape}, {"dtype", "int32"}});
    for (const std::int32_t value : values) {
        std::uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return *this;
}

GraphBuilder& GraphBuilder::ImageInput() {
    Node("input", "Placeholder", {}, {{"dtype", {{"type", "DT_INT32"}}}});
    return Node("image", "Cast", {"input"}, {{"SrcT", {{"type", "DT_INT32"}}}, {"DstT", {{"type", "DT_FLOAT"}}}});
}

Engine::Pose::GraphModel GraphBuilder::Build(const std::string& outputName) const {
    const nlohmann::json model = {
        {"modelTopology", {{"node", nodes}}},
        {"signature", {{"inputs", {{"input", {{"name", "input:0"}}}}}, {"outputs", {{"output_0", {{"name", outputName + ":0"}}}}}}},
        {"weightsManifest", nlohmann::json::array({{{"paths", nlohmann::json::array()}, {"weights", weights}}})},
    };
    return Engine::Pose::GraphModel::FromJson(model, bytes, "test graph");
}

nlohmann::json StringAttribute(const std::string& value) { return {{"s", EncodeBase64(value)}}; }

nlohmann::json IntListAttribute(const std::vector<int>& values) {
    nlohmann::json list = nlohmann::json::array();
    for (const int value : values) list.push_back(std::to_string(value));
    return {{"list", {{"i", list}}}};
}

nlohmann::json StringListAttribute(const std::vector<std::string>& values) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& value : values) list.push_back(EncodeBase64(value));
    return {{"list", {{"s", list}}}};
}

nlohmann::json BoolAttribute(const bool value) { return {{"b", value}}; }

nlohmann::json FloatType() { return {{"type", "DT_FLOAT"}}; }

}  // namespace PoseTestSupport
