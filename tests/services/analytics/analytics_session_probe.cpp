// One run of the game as far as analytics go: a session with the local event log in DATA_DIR, one
// "game.start", then the end of the session.
#include <cstdio>

#include "engine/log.h"
#include "services/analytics/analytics.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: analytics_session_probe DATA_DIR\n");
        return 2;
    }
    Engine::Log::SetStderrEnabled(false);
    Kinetra::Analytics::Analytics::StartSession(argv[1]);
    Kinetra::Analytics::Analytics::ReportEvent("game.start", {{"gameMode", "Solo"}});
    Kinetra::Analytics::Analytics::EndSession();
    return 0;
}
