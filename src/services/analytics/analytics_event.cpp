#include "services/analytics/analytics_event.h"

#include <nlohmann/json.hpp>

namespace Kinetra::Analytics {

std::string AnalyticsEvent::ToJson() const {
    nlohmann::ordered_json document;
    document["time"] = time;
    document["event"] = name;
    document["payload"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : payload) document["payload"][key] = value;
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Kinetra::Analytics
