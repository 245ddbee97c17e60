/*
 * Keeps the preferences in one JSON object in memory, filled from disk by whichever call touches
 * it first. Reads go through a check of the entry's kind and value and fall back to the caller's
 * default, while writes and deletions change memory alone. Nothing reaches the disk until Save,
 * and Reload throws away whatever was not saved.
 */
#include "engine/preferences.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/data_assets.h"
#include "engine/data_folder.h"
#include "engine/file_recovery.h"
#include "engine/file_writer.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace Engine {
namespace {

// Each value is stored with its kind so an int stays an int across a save.
std::optional<nlohmann::json> store;

// The empty object is put in place before the file is read, so a missing or bad file still leaves
// a usable store and the disk is not tried again until Reload.
nlohmann::json& Store() {
    if (!store) {
        store = nlohmann::json::object();
        const auto path = Preferences::FilePath();
        std::error_code error;
        // Only the game that holds the data folder clears temporaries or moves a bad file.
        const bool mayChange = DataFolder::SavingEnabled();
        if (mayChange && path.has_parent_path()) RemoveStaleTemporaries(path.parent_path());
        // A missing file is the normal first start and gives no warning; with the error code, a
        // failed check counts as missing instead of throwing.
        if (std::filesystem::exists(path, error)) {
            if (auto loaded = ReadJsonFile(path, JsonFileKind::Preferences); loaded && loaded->is_object()) {
                store = std::move(*loaded);
            } else {
                Log::Warning("Preferences file ", path.string(), " is unreadable; starting with none");
                // Kept aside, so the next save cannot replace the only copy of a hand-edited file.
                if (mayChange) KeepAside(path);
            }
        }
    }
    return *store;
}

// Hand-edited files may hold anything: a wrong kind of value or none gives the caller's default,
// with one warning per key.
std::set<std::string, std::less<>> warned;

// An integer outside the int range is refused, not truncated: 3000000000 does not fit "int". A
// float accepts any number, so a hand-written 1 works as well as 1.0.
bool Fits(const nlohmann::json& value, std::string_view kind) {
    if (kind == "int")
        return value.is_number_integer() && value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
    if (kind == "float") return value.is_number();
    return value.is_string();
}

// Returns a pointer into the store, or null when the caller must use its default. Use it before
// the store is next changed or reloaded.
const nlohmann::json* Entry(std::string_view key, const char* kind) {
    const auto& all = Store();
    const auto found = all.find(key);
    if (found == all.end()) return nullptr;
    const auto storedKind = found->is_object() ? found->find("kind") : found->end();
    // A key properly stored as another kind gives the default without a warning: after SetFloat,
    // GetInt on the same key returns its fallback.
    if (storedKind != found->end() && storedKind->is_string() && *storedKind != kind) return nullptr;
    const auto value = found->is_object() ? found->find("value") : found->end();
    if (storedKind == found->end() || !storedKind->is_string() || value == found->end() || !Fits(*value, kind)) {
        if (warned.insert(std::string(key)).second)
            Log::Warning("Preferences file ", Preferences::FilePath().string(), ": \"", key,
                         "\" has no valid ", kind, " value; using the default");
        return nullptr;
    }
    return &*value;
}

// Replaces the whole entry, so the kind may change with the value. Setting 5 as an int stores
// {"kind": "int", "value": 5}.
void Put(std::string_view key, const char* kind, nlohmann::json value) {
    Store()[std::string(key)] = {{"kind", kind}, {"value", std::move(value)}};
}

}  // namespace

std::filesystem::path Preferences::FilePath() { return Paths::PersistentDataPath() / "preferences.json"; }

bool Preferences::HasKey(std::string_view key) { return Store().contains(key); }

int Preferences::GetInt(std::string_view key, int fallback) {
    const auto* value = Entry(key, "int");
    return value ? value->get<int>() : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) {
    const auto* value = Entry(key, "float");
    return value ? value->get<float>() : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
    const auto* value = Entry(key, "string");
    return value ? value->get<std::string>() : std::string(fallback);
}

void Preferences::SetInt(std::string_view key, int value) { Put(key, "int", value); }
void Preferences::SetFloat(std::string_view key, float value) { Put(key, "float", value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Put(key, "string", std::string(value)); }

void Preferences::DeleteKey(std::string_view key) { Store().erase(std::string(key)); }
void Preferences::DeleteAll() { Store() = nlohmann::json::object(); }

bool Preferences::Save() {
    if (!DataFolder::SavingEnabled()) {
        static bool told = false;
        if (!told) Log::Warning("Preferences not saved: ", DataFolder::Notice());
        told = true;
        return false;
    }
    const auto written = WriteFileAtomically(FilePath(), Store().dump(2));
    // A write that succeeded may still carry a message, which is logged as a warning while Save
    // returns true.
    if (!written) Log::Error("Preferences not saved: ", written.error);
    else if (!written.error.empty()) Log::Warning(written.error);
    return written.ok;
}

// The warned keys go too, so a file that is still bad is reported again after the next load.
void Preferences::Reload() {
    store.reset();
    warned.clear();
}

}  // namespace Engine
