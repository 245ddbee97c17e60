// Anything that carries a string id.
#pragma once

#include <string>

namespace Orvo::CommonToolkit::MemoryManagement {

class IIdentifiable {
public:
    virtual ~IIdentifiable() = default;
    virtual std::string Id() const = 0;
    virtual void SetId(std::string id) = 0;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
