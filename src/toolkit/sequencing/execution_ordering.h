// How a group of routines runs: all at once, or one after another.
#pragma once

namespace Orvo::CommonToolkit::Sequencing {

enum class ExecutionOrdering { Parallel = 0, Sequential = 1 };

}  // namespace Orvo::CommonToolkit::Sequencing
