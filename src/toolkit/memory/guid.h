// Random identifiers for profiles, sessions and games, and the check that a text is one. The plain
// form (8-4-4-4-12 hexadecimal digits) is safe as a file or folder name, so stores that name files by
// an id accept only it.
#pragma once

#include <string>
#include <string_view>

namespace Orvo::CommonToolkit::MemoryManagement {

class Guid {
public:
    // A random version-4 GUID, 36 lower-case characters: "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d5e6f".
    static std::string NewGuid();
    // 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits (either case) elsewhere.
    static bool IsPlainGuid(std::string_view text);
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
