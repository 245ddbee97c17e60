// Seeded mutations of a file's bytes: the shapes of hostile data that broke loaders before
// (truncation, flipped bytes, deep nesting, huge numbers, wrong types, long strings, repeats).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace Kinetra::Fuzz {

enum class Mutation { Truncate, FlipBytes, DeepNesting, HugeNumber, WrongType, LongString, RepeatSlice, ZeroRun };
const char* NameOf(Mutation mutation);

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}
    // One to three mutations of the seed; text mutations (nesting, numbers, types, strings) only
    // when the file is JSON. `applied` names them ("truncate+huge-number").
    std::string Mutate(std::string_view seed, bool json, std::string& applied);

private:
    std::size_t Below(std::size_t bound);
    void Apply(Mutation mutation, std::string& bytes);

    std::mt19937_64 random_;
};

}  // namespace Kinetra::Fuzz
