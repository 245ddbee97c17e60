#include "storage/store_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include <signal.h>
#include <unistd.h>

#include "engine/data_folder.h"
#include "engine/log.h"

namespace Kinetra::Storage {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maximumBytes, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "cannot read " + path.string() + ": " + (code ? code.message() : std::string("not a file"));
        if (!code && !std::filesystem::exists(path, code)) error = "cannot read " + path.string() + ": No such file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path.string() + ": " + code.message();
        return std::nullopt;
    }
    if (size > maximumBytes) {
        error = path.string() + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maximumBytes) +
                " allowed";
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (stream.gcount() != static_cast<std::streamsize>(text.size())) {
        error = "cannot read " + path.string() + ": the file ended early";
        return std::nullopt;
    }
    return text;
}

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file) {
    std::error_code code;
    std::filesystem::path target = file.string() + ".corrupt";
    for (int number = 2; std::filesystem::symlink_status(target, code).type() != std::filesystem::file_type::not_found;
         ++number) {
        target = file.string() + ".corrupt." + std::to_string(number);
    }
    std::filesystem::rename(file, target, code);
    if (code) {
        Engine::Log::Error("Cannot set ", file.string(), " aside: ", code.message());
        return std::nullopt;
    }
    Engine::Log::Warning("Kept ", file.string(), " aside as ", target.filename().string());
    return target;
}

bool IsKeptAsideName(std::string_view fileName) {
    const auto marker = fileName.rfind(".corrupt");
    if (marker == std::string_view::npos) return false;
    const auto rest = fileName.substr(marker + 8);
    if (rest.empty()) return true;
    if (rest[0] != '.' || rest.size() < 2) return false;
    for (char c : rest.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// The pid in "<name>.tmp-<pid>-<n>", or 0 when the name is not a writer temporary.
long TemporaryWriterPid(std::string_view fileName) {
    const auto marker = fileName.rfind(".tmp-");
    if (marker == std::string_view::npos || marker == 0) return 0;
    const auto rest = fileName.substr(marker + 5);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 100'000'000) return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1))
        if (c < '0' || c > '9') return 0;
    return pid;
}

}  // namespace

bool IsWriterTemporaryName(std::string_view fileName) { return TemporaryWriterPid(fileName) > 0; }

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code code;
    int removed = 0;
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        const std::string name = entry->path().filename().string();
        const long pid = TemporaryWriterPid(name);
        if (pid <= 0) continue;
        // Our own store writes on this thread and never leaves one open between calls; another live
        // process may be writing it right now.
        const bool writerAlive = pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (writerAlive) continue;
        std::error_code removeError;
        if (std::filesystem::remove(entry->path(), removeError)) {
            ++removed;
            Engine::Log::Info("Removed a temporary left by an interrupted save: ", entry->path().string());
        }
    }
    return removed;
}

bool MayChangeFiles(std::string_view what) {
    if (Engine::DataFolder::SavingEnabled()) return true;
    static std::mutex mutex;
    static std::set<std::string, std::less<>> told;
    const std::lock_guard lock(mutex);
    if (told.insert(std::string(what)).second)
        Engine::Log::Warning(std::string(what), " not saved: ", Engine::DataFolder::Notice());
    return false;
}

bool IsSafeChildName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<std::filesystem::path> ChildOf(const std::filesystem::path& root, std::string_view name) {
    if (!IsSafeChildName(name)) return std::nullopt;
    std::error_code code;
    const auto resolvedRoot = std::filesystem::weakly_canonical(root, code);
    if (code) return std::nullopt;
    const auto child = resolvedRoot / std::string(name);
    if (child.parent_path() != resolvedRoot) return std::nullopt;
    return child;
}

}  // namespace Kinetra::Storage
