// Where a performed action is in its run.
#pragma once

namespace Orvo::CommonToolkit::Sequencing {

enum class ActionStatus { NotStarted = 0, Running = 1, Finished = 2 };

}  // namespace Orvo::CommonToolkit::Sequencing
