// Test helper: pins the process's local zone for one test and restores it afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace Orvo::CommonToolkit::Sequencing {

// POSIX rules ("XST-2", "CET-1CEST,M3.5.0,M10.5.0/3") need no zone database.
class LocalZone {
public:
    explicit LocalZone(const char* rule) {
        if (const char* previous = std::getenv("TZ")) {
            previous_ = previous;
            hadPrevious_ = true;
        }
        setenv("TZ", rule, 1);
        tzset();
    }
    ~LocalZone() {
        if (hadPrevious_) setenv("TZ", previous_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace Orvo::CommonToolkit::Sequencing
