// Readable names of C++ types for logs and for loading assets by type name.
#pragma once

#include <string>
#include <typeindex>

namespace Orvo::CommonToolkit::MemoryManagement {

// "Orvo::CommonToolkit::Loading::AnalyticsConfig" as the compiler spells it, demangled.
std::string FullTypeName(std::type_index type);
// The last name of the type without namespaces or template arguments: "AnalyticsConfig".
std::string SimpleTypeName(std::type_index type);

}  // namespace Orvo::CommonToolkit::MemoryManagement
