// The song packs under assets/songs: every listed pack loads in the player's format, its audio
// decodes, and the music lasts past every event, "End_Gameplay" included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/choreography.h"

namespace Engine::Audio {
namespace {

std::filesystem::path SongsFolder() {
    const char* assets = std::getenv("KINETRA_ASSETS_DIR");
    // The environment variable takes precedence over the folder compiled into the test, so the
    // same binary can check another set of assets.
    return std::filesystem::path(assets ? assets : KINETRA_TEST_ASSETS_DIR) / "songs";
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream stream(file);
    // Without this check a missing file would surface as a JSON parse error that does not say
    // which file was meant.
    if (!stream) throw std::runtime_error("cannot read " + file.string());
    return nlohmann::json::parse(stream);
}

TEST(ShippedSongs, EveryListedPackLoadsAndItsMusicOutlastsItsChoreography) {
    const auto list = ReadJson(SongsFolder() / "songs.json");
    // At least two songs are needed for the comparison of tempos at the end to be able to hold.
    ASSERT_GE(list.at("songList").size(), 2U);
    // Tracks are looked up by these exact names, so a misspelt one in a pack counts as missing.
    const std::vector<std::string> requiredTracks = {
        "BeatPulse", "SongSections", "GameInstructions", "GameInstructions_HandsOnly",
        "P1_Solo_Easy", "P1_Solo_Hard", "P1_Solo_Easy_HandsOnly", "P1_Solo_Hard_HandsOnly",
        "P1_Versus_Easy", "P1_Versus_Hard", "P2_Versus_Easy", "P2_Versus_Hard",
        "P1_Versus_Easy_HandsOnly", "P1_Versus_Hard_HandsOnly", "P2_Versus_Easy_HandsOnly", "P2_Versus_Hard_HandsOnly"};
    std::set<double> tempos;
    for (const auto& id : list.at("songList")) {
        // Puts the song's id into the message of each failure inside this round of the loop.
        SCOPED_TRACE(id.get<std::string>());
        const auto folder = SongsFolder() / id.get<std::string>();
        const auto metadata = ReadJson(folder / "song.json");
        // regex_match has to cover the whole string, so a stray character fails. Only hexadecimal
        // digits and hyphens are checked, not how they are grouped.
        EXPECT_TRUE(std::regex_match(metadata.at("guid").get<std::string>(), std::regex("[0-9a-fA-F-]+")));
        EXPECT_FALSE(metadata.at("displayName").get<std::string>().empty());
        tempos.insert(metadata.at("tempo").get<double>());

        const auto choreography = Choreography::LoadFile(folder / metadata.at("songChoreography").get<std::string>());
        // Equal rates are what allows event samples to be compared with audio frames below without
        // conversion, so a mismatch ends the test.
        ASSERT_EQ(choreography->SampleRate(), SampleRate);
        // The audio file is the one named by the choreography, not by song.json, so this also
        // checks that reference.
        const AudioDecoder audio(choreography->AudioFile());
        const FrameCount length = audio.DurationFrames();
        EXPECT_GT(length, 10 * SampleRate);  // the warm-up song has 16 s of music, the others more than 90
        EXPECT_LT(length, 120 * SampleRate);

        for (const std::string& name : requiredTracks) EXPECT_NE(choreography->FindTrack(name), nullptr) << name;
        for (const EventTrack& track : choreography->Tracks()) {
            // Frames run from 0 to length - 1, so an event that ends at length would already lie
            // behind the last sample; hence the strict comparison.
            for (const TrackEvent& event : track.Events()) ASSERT_LT(event.EndSample(), length) << track.Name();
        }
        const EventTrack* instructions = choreography->FindTrack("GameInstructions");
        // This and the next assertion end the test early, because the pointer is dereferenced and
        // back() on an empty list is undefined.
        ASSERT_NE(instructions, nullptr);
        ASSERT_GT(instructions->EventCount(), 0U);
        EXPECT_EQ(instructions->Events().back().Text(), "End_Gameplay");
    }
    // The set keeps equal tempos once, so its size is the number of different ones.
    EXPECT_GE(tempos.size(), 2U) << "the songs differ in tempo";
}

}  // namespace
}  // namespace Engine::Audio
