// Loading of TensorFlow.js graph models: topology JSON plus binary weight shards.
#include "engine/pose/graph_model.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/json_reader.h"
#include "engine/pose/float16.h"
#include "engine/pose/model_errors.h"

namespace Engine::Pose {
namespace {

// Turns a model's topology JSON and its weight bytes into a GraphModel of nodes, signature names
// and constant tensors. Load checks and concatenates the shard files and FromJson copies bytes
// already in memory; both then hand one shared buffer of 16-bit words to Build, which parses the
// nodes first and slices the buffer into tensors afterwards. Large float16 tensors stay views of
// that buffer and share its ownership, so it outlives loading. The attribute readers of GraphNode
// decode their JSON values on demand, when a caller asks for them.
std::string DecodeBase64(const std::string& text) {
    auto valueOf = [](const char character) -> int {
        if (character >= 'A' && character <= 'Z') return character - 'A';
        if (character >= 'a' && character <= 'z') return character - 'a' + 26;
        if (character >= '0' && character <= '9') return character - '0' + 52;
        if (character == '+' || character == '-') return 62;
        if (character == '/' || character == '_') return 63;
        return -1;
    };
    std::string result;
    unsigned int accumulator = 0;
    int bits = 0;
    for (const char character : text) {
        const int value = valueOf(character);
        if (value < 0) continue;  // padding
        accumulator = (accumulator << 6) | static_cast<unsigned int>(value);
        bits += 6;
        // A byte is ready once eight bits have gathered; leftover bits wait for the next
        // character, and older ones shift harmlessly out of the unsigned accumulator. "SGk=" gives
        // 18, 6 and 36: after two characters 1158 >> 4 is 72 ('H'), after three 74148 >> 2 masked
        // to 105 ('i'), and the last two bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            result.push_back(static_cast<char>((accumulator >> bits) & 0xFFu));
        }
    }
    return result;
}

std::string MissingModelHint() { return "; run `make run` or scripts/setup.sh to fetch the pose model"; }

// The concatenated weight shards, read once into 16-bit words (the float16 weights are then used in place).
struct WeightData {
    std::shared_ptr<std::vector<std::uint16_t>> words = std::make_shared<std::vector<std::uint16_t>>();
    // Kept apart from the vector's size, which rounds an odd byte total up to a whole word and so
    // cannot tell the exact length.
    std::size_t byteCount = 0;
};

// Opens the file at its end so that tellg gives the size, then appends its bytes straight after
// those already held. Shards join at byte level, not word level: after one of 3 bytes the next
// starts in the middle of the second word, and 5 more bytes bring the buffer to 8 bytes in 4
// words.
void AppendBinaryFile(const std::filesystem::path& path, WeightData& data) {
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) throw ModelFileError("Pose model file " + path.string() + " is missing or unreadable" + MissingModelHint());
    const std::streamoff size = stream.tellg();
    stream.seekg(0);
    const std::size_t start = data.byteCount;
    data.byteCount += static_cast<std::size_t>(size);
    data.words->resize((data.byteCount + 1) / 2);
    // The address is taken after the resize, which may have moved the buffer. An empty shard skips
    // the read and adds nothing.
    if (size > 0 && !stream.read(reinterpret_cast<char*>(data.words->data()) + start, size))
        throw ModelFileError("Pose model file " + path.string() + " could not be read" + MissingModelHint());
}

// Weight shards sit beside their model JSON: a plain file name, also after symlinks are resolved.
std::filesystem::path WeightShardPath(const std::filesystem::path& jsonPath, const std::string& name) {
    const std::filesystem::path relative(name);
    // Comparing with filename() rejects any separator: "a/b.bin" has the filename "b.bin" and
    // differs. "." and ".." equal their own filename, so they need tests of their own.
    if (name.empty() || relative.has_root_path() || relative != relative.filename() || name == "." || name == "..")
        throw ModelFileError("Pose model file " + jsonPath.string() + " names a weight file outside its folder: \"" + name + "\"");
    std::error_code error;
    // Made absolute first, because a bare "model.json" has an empty parent path. Folder and shard
    // are both canonicalised, so a model folder reached through a symlink still compares equal,
    // while a shard that links into another folder does not.
    const auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(jsonPath).parent_path(), error);
    const auto resolved = std::filesystem::weakly_canonical(folder / relative, error);
    if (error || resolved.parent_path() != folder)
        throw ModelFileError("Pose model file " + jsonPath.string() + " names a weight file outside its folder: \"" + name + "\"");
    return resolved;
}

// Drops the output index altogether, since nodes are stored under names without one;
// SplitTensorName is the variant that keeps it.
std::string StripTensorSuffix(const std::string& name) {
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(0, colon);
}

}  // namespace

std::int64_t ConstantTensor::ElementCount() const {
    // A negative or overflowing shape counts as -1, which no loader accepts.
    std::int64_t count = 1;
    for (const auto dimension : shape) {
        // Dividing before multiplying detects the overflow without causing it, and the test for a
        // positive dimension keeps a zero out of the division. A scalar's empty shape gives 1, a
        // zero dimension gives 0, and {3, 3, 32, 64} gives 18432.
        if (dimension < 0 || (dimension > 0 && count > INT64_MAX / dimension)) return -1;
        count *= dimension;
    }
    return count;
}

std::vector<float> ConstantTensor::DecodedFloats() const {
    // Build fills either floats or halves, so empty halves mean that floats already holds the
    // values. An Int32 tensor yields an empty vector here.
    if (halves.empty()) return floats;
    std::vector<float> values(halves.size());
    std::transform(halves.begin(), halves.end(), values.begin(), Float16ToFloat);
    return values;
}

// Splits at the last colon, so earlier colons stay in the name. What follows it must start with a
// number, or std::stoi throws.
std::pair<std::string, int> SplitTensorName(const std::string& tensorName) {
    const auto colon = tensorName.rfind(':');
    if (colon == std::string::npos) return {tensorName, 0};
    return {tensorName.substr(0, colon), std::stoi(tensorName.substr(colon + 1))};
}

namespace {
// Shared failure path of the attribute readers. Being noreturn, it lets them go on to read the
// value without an else branch.
[[noreturn]] void ThrowBadAttribute(const GraphNode& node, const std::string& key) {
    throw UnsupportedGraphError("Node " + node.name + " (" + node.op + ") has a missing or unsupported attribute " + key);
}
}  // namespace

std::string GraphNode::StringAttribute(const std::string& key) const {
    // The attributes are const here, and operator[] on a const JSON object must not be given a
    // missing key, so contains comes first.
    if (!attributes.contains(key) || !attributes[key].contains("s")) ThrowBadAttribute(*this, key);
    return DecodeBase64(attributes[key]["s"].get<std::string>());
}

// An absent attribute, or a list without "s", reads as an empty list; an attribute that is no list
// at all throws.
std::vector<std::string> GraphNode::StringListAttribute(const std::string& key) const {
    std::vector<std::string> result;
    if (!attributes.contains(key)) return result;
    const auto& value = attributes[key];
    if (!value.contains("list")) ThrowBadAttribute(*this, key);
    if (value["list"].contains("s"))
        for (const auto& item : value["list"]["s"]) result.push_back(DecodeBase64(item.get<std::string>()));
    return result;
}

// Follows the same absence rules as StringListAttribute. Items may be numbers or strings, as the
// JSON form of protocol buffers writes 64-bit integers as strings: "2" and 2 both read as 2.
std::vector<std::int64_t> GraphNode::IntListAttribute(const std::string& key) const {
    std::vector<std::int64_t> result;
    if (!attributes.contains(key)) return result;
    const auto& value = attributes[key];
    if (!value.contains("list")) ThrowBadAttribute(*this, key);
    if (value["list"].contains("i"))
        for (const auto& item : value["list"]["i"])
            result.push_back(item.is_string() ? std::stoll(item.get<std::string>()) : item.get<std::int64_t>());
    return result;
}

// A missing integer throws, unlike a missing list or boolean, so a caller with a default must ask
// HasAttribute first.
std::int64_t GraphNode::IntAttribute(const std::string& key) const {
    if (!attributes.contains(key) || !attributes[key].contains("i")) ThrowBadAttribute(*this, key);
    const auto& item = attributes[key]["i"];
    return item.is_string() ? std::stoll(item.get<std::string>()) : item.get<std::int64_t>();
}

// An absent flag reads as false; one that is present in another form still throws.
bool GraphNode::BoolAttribute(const std::string& key) const {
    if (!attributes.contains(key)) return false;
    if (!attributes[key].contains("b")) ThrowBadAttribute(*this, key);
    return attributes[key]["b"].get<bool>();
}

GraphModel GraphModel::Load(const std::filesystem::path& jsonPath) {
    // Passing an error code keeps is_regular_file from throwing, so a missing file, a folder and a
    // failed lookup end in the same ModelFileError.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(jsonPath, missing))
        throw ModelFileError("Pose model file " + jsonPath.string() + " is missing or unreadable" + MissingModelHint());
    auto document = ReadJson(jsonPath, JsonFileKind::ModelTopology);
    if (!document) throw ModelFileError("Pose model file is corrupt: " + document.error + MissingModelHint());
    const nlohmann::json& model = *document.value;
    WeightData weights;
    try {
        // The shards must be appended in manifest order, because Build finds a tensor only by
        // adding up the sizes of those before it.
        for (const auto& group : model.at("weightsManifest"))
            for (const auto& shardPath : group.at("paths"))
                AppendBinaryFile(WeightShardPath(jsonPath, shardPath.get<std::string>()), weights);
    } catch (const nlohmann::json::exception& error) {
        throw ModelFileError("Pose model file " + jsonPath.string() + " has no valid weights manifest (" + error.what() + ")" +
                             MissingModelHint());
    }
    // Moving the pointer leaves byteCount intact. Build receives the words as const, so the
    // tensors that view them can rely on their not changing.
    return Build(model, std::move(weights.words), weights.byteCount, jsonPath.string());
}

GraphModel GraphModel::FromJson(const nlohmann::json& model, const std::vector<std::uint8_t>& weightBytes,
                                const std::string& sourceName) {
    // Rounds up so that an odd final byte has a word to sit in; the exact byte count is passed on
    // separately.
    auto words = std::make_shared<std::vector<std::uint16_t>>((weightBytes.size() + 1) / 2);
    if (!weightBytes.empty()) std::memcpy(words->data(), weightBytes.data(), weightBytes.size());
    return Build(model, std::move(words), weightBytes.size(), sourceName);
}

// Common end of both loaders. JSON errors from any step become a ModelFileError naming the source,
// and since the graph is returned only at the end, a failure leaves no half-built model behind.
GraphModel GraphModel::Build(const nlohmann::json& model, std::shared_ptr<const std::vector<std::uint16_t>> weightWords,
                             const std::size_t weightByteCount, const std::string& sourceName) {
    // Byte access to the words is allowed (unsigned char may alias anything).
    const auto* weightData = reinterpret_cast<const std::uint8_t*>(weightWords->data());
    GraphModel graph;
    try {
        for (const auto& nodeJson : model.at("modelTopology").at("node")) {
            GraphNode node;
            node.name = nodeJson.at("name").get<std::string>();
            node.op = nodeJson.at("op").get<std::string>();
            if (nodeJson.contains("input"))
                for (const auto& input : nodeJson["input"]) {
                    const auto text = input.get<std::string>();
                    // Control inputs only order execution in TensorFlow and carry no tensor, so
                    // the remaining inputs are the node's data operands in their original order.
                    if (!text.empty() && text[0] != '^') node.inputs.push_back(text);
                }
            if (nodeJson.contains("attr")) node.attributes = nodeJson["attr"];
            // The size before push_back is the index the node is about to get, and the name has to
            // be read before the node is moved away. If a name occurs twice, both nodes stay in
            // the list and lookups find the later one.
            graph.nodeIndexByName[node.name] = graph.nodes.size();
            graph.nodes.push_back(std::move(node));
        }
        const auto& signature = model.at("signature");
        // Takes the first entry of the signature's object, whatever its key; nlohmann::json sorts
        // keys by default, so with several inputs the alphabetically first one counts.
        graph.inputName = StripTensorSuffix(signature.at("inputs").begin().value().at("name").get<std::string>());
        graph.outputName = StripTensorSuffix(signature.at("outputs").begin().value().at("name").get<std::string>());

        // Byte position of the next tensor, running on across groups. Manifest entries give no
        // position, so skipping or reordering one would shift those after it.
        std::size_t offset = 0;
        for (const auto& group : model.at("weightsManifest"))
            for (const auto& entry : group.at("weights")) {
                ConstantTensor tensor;
                tensor.shape = entry.at("shape").get<std::vector<std::int64_t>>();
                const auto dtype = entry.at("dtype").get<std::string>();
                const std::string quantized =
                    entry.contains("quantization") ? entry["quantization"].at("dtype").get<std::string>() : std::string();
                // Four bytes fit both float32 and int32. Other types also get 4 here, but they
                // throw below before the offset moves.
                const std::size_t elementBytes = quantized == "float16" ? 2 : 4;
                const auto name = entry.at("name").get<std::string>();
                const std::int64_t elements = tensor.ElementCount();
                // Must come before any pointer into the data is used. Dividing the remaining bytes
                // avoids overflow in count times size, and offset never exceeds the total, so the
                // subtraction cannot wrap. With 10 bytes, offset 4 and 4-byte elements, 6 / 4
                // allows one element and a second throws.
                if (elements < 0 || static_cast<std::uint64_t>(elements) > (weightByteCount - offset) / elementBytes)
                    throw ModelFileError("Pose model weights of " + sourceName + " are shorter than the manifest says (at " +
                                         name + ")" + MissingModelHint());
                const auto count = static_cast<std::size_t>(elements);
                const auto* bytes = weightData + offset;
                // Viewing in place needs an even offset, as the span indexes whole words. Smaller
                // or oddly placed float16 tensors are decoded below: 1024 elements are decoded,
                // while 1152 at an even offset stay halves.
                if (dtype == "float32" && quantized == "float16" && count > ConstantTensor::LargestDecodedHalfTensor &&
                    offset % 2 == 0) {
                    tensor.type = TensorType::Float32;
                    tensor.halves = std::span<const std::uint16_t>(weightWords->data() + offset / 2, count);
                    // Shared ownership keeps the span valid after Build returns, and in copies of
                    // the tensor too.
                    tensor.halfStorage = weightWords;
                } else if (dtype == "float32" && quantized == "float16") {
                    tensor.type = TensorType::Float32;
                    tensor.floats.resize(count);
                    for (std::size_t index = 0; index < count; ++index) {
                        std::uint16_t half = 0;
                        // Copied bytewise because the offset may be odd here, where reading a
                        // 16-bit value directly would be misaligned.
                        std::memcpy(&half, bytes + 2 * index, 2);
                        tensor.floats[index] = Float16ToFloat(half);
                    }
                } else if (dtype == "float32" && quantized.empty()) {
                    tensor.type = TensorType::Float32;
                    tensor.floats.resize(count);
                    // An empty tensor has no storage to copy into (memcpy must not see a null pointer).
                    if (count > 0) std::memcpy(tensor.floats.data(), bytes, 4 * count);
                } else if (dtype == "int32" && quantized.empty()) {
                    tensor.type = TensorType::Int32;
                    tensor.ints.resize(count);
                    if (count > 0) std::memcpy(tensor.ints.data(), bytes, 4 * count);
                } else {
                    throw UnsupportedGraphError("Weight " + name + " of " + sourceName + " has unsupported type " + dtype +
                                                (quantized.empty() ? std::string() : " quantized as " + quantized));
                }
                offset += count * elementBytes;
                // A NaN or infinite weight would silently make the model find nobody.
                // Kept halves are checked as stored: all exponent bits set is an infinity or a NaN.
                const bool finite = std::all_of(tensor.floats.begin(), tensor.floats.end(), [](float value) { return std::isfinite(value); }) &&
                                    std::all_of(tensor.halves.begin(), tensor.halves.end(),
                                                [](std::uint16_t half) { return (half & 0x7C00u) != 0x7C00u; });
                // The vectors a tensor does not use are empty and pass the test, so Int32 tensors
                // get through without a special case.
                if (!finite)
                    throw ModelFileError("Pose model weights of " + sourceName + " hold a value that is not finite in " + name +
                                         MissingModelHint());
                // emplace does not overwrite: if a name occurs twice the first tensor stays,
                // though the bytes of both count towards the offset.
                graph.weights.emplace(name, std::move(tensor));
            }
        // Too few bytes were caught tensor by tensor; this catches leftover ones, a sign that the
        // manifest and the shards do not belong together.
        if (offset != weightByteCount)
            throw ModelFileError("Pose model weights of " + sourceName + " have " + std::to_string(weightByteCount) +
                                 " bytes, the manifest describes " + std::to_string(offset) + MissingModelHint());
    } catch (const nlohmann::json::exception& error) {
        throw ModelFileError("Pose model file " + sourceName + " is not a valid graph model (" + error.what() + ")" +
                             MissingModelHint());
    }
    return graph;
}

// Expects a bare node name, without ":index". The pointer leads into this model's own vector, so
// it must not outlive the model; an unknown name gives null.
const GraphNode* GraphModel::FindNode(const std::string& name) const {
    const auto found = nodeIndexByName.find(name);
    return found == nodeIndexByName.end() ? nullptr : &nodes[found->second];
}

// Returns null for a name that is no manifest weight. The pointer belongs to the model, as with
// FindNode.
const ConstantTensor* GraphModel::FindWeight(const std::string& name) const {
    const auto found = weights.find(name);
    return found == weights.end() ? nullptr : &found->second;
}

}  // namespace Engine::Pose
