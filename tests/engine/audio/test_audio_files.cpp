// Writers of the test-time audio files.
#include "test_audio_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>

namespace Engine::Audio::Testing {
namespace {

// WAV files are little-endian, so the low byte goes first whatever the machine's own order: 0x1234
// is written as 34 12.
void Put16(std::ofstream& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void Put32(std::ofstream& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Out-of-range values are clamped before scaling, or the conversion to 16 bits could overflow. The
// scale of 32767 keeps +1.0 representable.
std::int16_t ToPcm(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

}  // namespace

void WriteWav(const std::filesystem::path& file, int sampleRate, int frames,
              const std::function<double(int frame, int channel)>& sampleAt) {
    std::ofstream out(file, std::ios::binary);
    // A frame takes 4 bytes: two channels of 16 bits.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: PCM, two channels, the sample rate, bytes per second,
    // bytes per frame and bits per sample. The order and widths are fixed by the format.
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 2);
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    Put32(out, static_cast<std::uint32_t>(sampleRate) * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < 2; ++channel)
            Put16(out, static_cast<std::uint16_t>(ToPcm(sampleAt(frame, channel))));
    }
}

// Samples are written with a scale of 32767 but read back divided by 32768, so tests must compare
// with this value and not the original: 1.0 comes back as 32767 / 32768 = 0.99997.
float Quantised(double value) { return static_cast<float>(ToPcm(value)) / 32768.0F; }

bool EncodeTone(const std::filesystem::path& file, double frequency, double seconds, int sampleRate,
                const std::string& codecArguments) {
    const std::string ffmpeg = KINETRA_FFMPEG_EXECUTABLE;
    if (ffmpeg.empty()) return false;
    // The paths are quoted so that spaces survive, while codecArguments is left bare so that it
    // can hold several options. The sine source is mono, and -ac 2 makes it stereo.
    const std::string command = "\"" + ffmpeg + "\" -v error -y -f lavfi -i \"sine=frequency=" + std::to_string(frequency) +
                                ":sample_rate=" + std::to_string(sampleRate) + ":duration=" + std::to_string(seconds) +
                                "\" -ac 2 " + codecArguments + " \"" + file.string() + "\"";
    // A zero exit status alone is not taken as success; the output file has to be there too.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

}  // namespace Engine::Audio::Testing
