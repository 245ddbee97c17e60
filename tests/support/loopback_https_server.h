// A Python HTTPS server on 127.0.0.1 for one test: a certificate for that address made here with
// openssl, the server script started with "--cert C --key K --port-file F" and the given arguments,
// its port read from F once it listens. Stopped (SIGTERM, reaped) with the object.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace KinetraTesting {

class LoopbackHttpsServer {
public:
    LoopbackHttpsServer(const std::filesystem::path& folder, const std::string& script, const std::vector<std::string>& arguments)
        : folder_(folder) {
        const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1"
                                 " -addext subjectAltName=IP:127.0.0.1 -keyout '" + (folder / "key.pem").string() +
                                 "' -out '" + Certificate().string() + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        std::vector<std::string> argv{"python3", script, "--cert", Certificate().string(), "--key", (folder / "key.pem").string(),
                                      "--port-file", (folder / "port").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> pointers;
            for (auto& argument : argv) pointers.push_back(argument.data());
            pointers.push_back(nullptr);
            ::execvp("python3", pointers.data());
            ::_exit(127);
        }
        for (int wait = 0; wait < 200 && port_ == 0; ++wait) {
            std::ifstream file(folder / "port");
            if (!(file >> port_)) port_ = 0;
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~LoopbackHttpsServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    bool Ready() const { return port_ != 0; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::filesystem::path Certificate() const { return folder_ / "cert.pem"; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace KinetraTesting
