#include "ui/widgets/open_url.h"

namespace Kinetra::Utility {

void OpenURL::GoToURL() { lastResult_ = Core::UrlOpener::Open(url); }

}  // namespace Kinetra::Utility
