// Audio files made at test time (no media is committed): exact WAV files written here, and
// compressed files encoded by the ffmpeg command line.
#pragma once

#include "support/temporary_folder.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Audio::Testing {

using KinetraTesting::TemporaryFolder;

// 16-bit PCM stereo WAV; sampleAt(frame, channel) gives values in [-1, 1].
void WriteWav(const std::filesystem::path& file, int sampleRate, int frames,
              const std::function<double(int frame, int channel)>& sampleAt);

// Value the WAV writer stores for `value`, as the decoder gives it back.
float Quantised(double value);

// Encodes a sine tone with ffmpeg; false when ffmpeg is missing or failed.
bool EncodeTone(const std::filesystem::path& file, double frequency, double seconds, int sampleRate,
                const std::string& codecArguments);

}  // namespace Engine::Audio::Testing
