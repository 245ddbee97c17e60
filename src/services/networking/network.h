// Requests to the backend server: `Network` holds the server settings (`NetworkConfig`) and the HTTP
// client, one request at a time, answered on the main thread. A request that fails logs the client's
// error text as a warning and hands the same text to `onFailure`; an answer is parsed as JSON (64 KiB
// and 16 levels at most) and read into T by `T::FromJson`, which throws on anything it does not
// accept; that error, or one thrown by `onResponse`, is logged and handed to `onFailure`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "services/networking/network_config.h"
#include "toolkit/memory/scene_singleton.h"

namespace Kinetra::Core::Networking {

class Network : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<Network> {
public:
    static constexpr bool KeepAcrossScenes = true;
    using Failure = std::function<void(const std::string& error)>;

    NetworkConfig config = NetworkConfig::Load();
    // Time limits of every request.
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};

    static const NetworkConfig& Config() { return Instance()->config; }
    static const std::string& LiveAppVersionCatalogAPI() { return Config().liveAppVersionCatalogAPI; }

    // Starts a GET of Config().ApiUrl(api) and returns at once; false, and nothing happens, while
    // another request is in flight. Handlers run on the main thread.
    template <typename T>
    static bool Get(std::string_view api, std::function<void(const T&)> onResponse, Failure onFailure) {
        return Instance()->GetJson(
            api,
            [onResponse = std::move(onResponse)](const nlohmann::json& answer) {
                const T value = T::FromJson(answer);
                if (onResponse) onResponse(value);
            },
            std::move(onFailure));
    }

    bool Busy() const { return client_ && client_->Busy(); }

protected:
    void OnTeardown() override;

private:
    bool GetJson(std::string_view api, std::function<void(const nlohmann::json&)> onAnswer, Failure onFailure);

    std::unique_ptr<Engine::Net::HttpClient> client_;
};

}  // namespace Kinetra::Core::Networking
