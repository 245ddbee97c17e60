// What every singleton offers: one shared instance of its type, reached through T::Instance().
#pragma once

#include <concepts>

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
concept ISingleton = requires {
    { T::Instance() } -> std::convertible_to<T*>;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
