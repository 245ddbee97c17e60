/*
 * Fetches JSON from the backend and passes either the parsed answer or an error text to the
 * caller's handlers. GetJson creates the client on first use and reads the settings and time
 * limits anew for each request.
 */
#include "services/networking/network.h"

#include "engine/json_reader.h"
#include "engine/log.h"

namespace Kinetra::Core::Networking {

// A later GetJson would create a fresh client, since it tests for an empty pointer.
void Network::OnTeardown() {
    // Stops a transfer in progress and drops its answer.
    client_.reset();
    SceneSingleton<Network>::OnTeardown();
}

bool Network::GetJson(std::string_view api, std::function<void(const nlohmann::json&)> onAnswer, Failure onFailure) {
    if (!client_) client_ = std::make_unique<Engine::Net::HttpClient>(GetWorld());
    Engine::Net::HttpRequest request;
    request.url = config.ApiUrl(api);
    request.caFile = config.CaFile();
    request.connectTimeout = connectTimeout;
    request.totalTimeout = totalTimeout;
    // Copied because the request is moved away, while the log messages need the address later.
    const std::string source = request.url;
    return client_->Send(std::move(request), [source, onAnswer = std::move(onAnswer),
                                              onFailure = std::move(onFailure)](Engine::Net::HttpResponse response) {
        if (!response.Ok()) {
            Engine::Log::Warning(source, ": ", response.error);
            if (onFailure) onFailure(response.error);
            return;
        }
        std::string error;
        try {
            auto document = Engine::ParseJson(response.body, Engine::JsonLimits{64 * 1024, 16}, source);
            // Thrown so that parse errors, rejected content and exceptions from the response
            // handler share the catch below.
            if (!document) throw std::runtime_error(document.error);
            onAnswer(*document.value);
            return;
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        Engine::Log::Error(error);
        // Called outside the try block, so an exception from onFailure does not lead to a second
        // call of it.
        if (onFailure) onFailure(error);
    });
}

}  // namespace Kinetra::Core::Networking
