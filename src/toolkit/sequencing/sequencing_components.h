// Registers the concrete components of this area with the engine's registry, so scene files can
// name them.
#pragma once

namespace Orvo::CommonToolkit::Sequencing {

void RegisterSequencingComponents();

}  // namespace Orvo::CommonToolkit::Sequencing
