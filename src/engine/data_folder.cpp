/*
 * Claims the data folder for this process and records whether saving is allowed. Claim drops an
 * earlier lock, resets the state, creates the folder, locks a file in it and tries a real write. A
 * step that fails goes through Refuse, which turns saving off and keeps the message for Notice.
 * The claim state is changed under claimMutex, while SavingEnabled reads just an atomic flag.
 */
#include "engine/data_folder.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Engine {
namespace {

std::mutex claimMutex;
// -1 while no claim is held. The open descriptor is what keeps the flock, so it must stay open as
// long as the claim.
int lockDescriptor = -1;
std::atomic<bool> savingEnabled{true};
std::string notice;

// Runs with claimMutex already held by Claim; locking it again here would deadlock, as std::mutex
// is not recursive.
DataFolderClaim Refuse(DataFolderProblem problem, std::string message) {
    savingEnabled.store(false);
    notice = message;
    return {problem, std::move(message)};
}

}  // namespace

DataFolderClaim DataFolder::Claim(const std::filesystem::path& folder) {
    std::lock_guard lock(claimMutex);
    // An flock belongs to the open file, not the process, so claiming the same folder again would
    // collide with our own lock if the old descriptor stayed open.
    if (lockDescriptor >= 0) {
        ::close(lockDescriptor);
        lockDescriptor = -1;
    }
    savingEnabled.store(true);
    notice.clear();
    const std::string name = folder.string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return Refuse(DataFolderProblem::Unusable, "The data folder " + name + " cannot be used (" +
                                                       (error ? error.message() : std::string("not a folder")) +
                                                       "); nothing will be saved");
    const auto lockPath = folder / LockFileName;
    const int descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        const int number = errno;
        if (number == EACCES || number == EROFS || number == EPERM)
            return Refuse(DataFolderProblem::ReadOnly,
                          "The data folder " + name + " is read-only (" + std::strerror(number) + "); nothing will be saved");
        return Refuse(DataFolderProblem::Unusable, "The data folder " + name + " cannot be used (" + std::strerror(number) +
                                                       "); nothing will be saved");
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for the other
    // holder.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Copied before close, which may overwrite errno.
        const int number = errno;
        ::close(descriptor);
        if (number == EWOULDBLOCK)
            return Refuse(DataFolderProblem::InUse, "Another Kinetra is using the data folder " + name +
                                                        "; this one will save nothing");
        return Refuse(DataFolderProblem::Unusable,
                      "The data folder " + name + " cannot be locked (" + std::strerror(number) + "); nothing will be saved");
    }
    // The lock file opened, but the folder may still refuse new files (a read-only bind mount over an
    // existing lock file, a full quota): a real write beside the stores tells.
    const auto probe = folder / ".kinetra-write-check";
    const int probeDescriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int probeError = probeDescriptor < 0 ? errno : 0;
    if (probeDescriptor >= 0) {
        ::close(probeDescriptor);
        ::unlink(probe.c_str());
    }
    if (probeDescriptor < 0) {
        ::close(descriptor);
        return Refuse(DataFolderProblem::ReadOnly,
                      "The data folder " + name + " is read-only (" + std::strerror(probeError) + "); nothing will be saved");
    }
    // Stored only once the checks have passed; a refused claim leaves it at -1.
    lockDescriptor = descriptor;
    return {};
}

void DataFolder::Release() {
    std::lock_guard lock(claimMutex);
    if (lockDescriptor >= 0) ::close(lockDescriptor);
    lockDescriptor = -1;
    savingEnabled.store(true);
    notice.clear();
}

bool DataFolder::SavingEnabled() { return savingEnabled.load(); }

std::string DataFolder::Notice() {
    std::lock_guard lock(claimMutex);
    return notice;
}

}  // namespace Engine
