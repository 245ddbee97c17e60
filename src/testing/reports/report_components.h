// Registers the tracking-report harness components for scene files.
#pragma once

namespace Kinetra::Testing {

void RegisterReportComponents();

}  // namespace Kinetra::Testing
