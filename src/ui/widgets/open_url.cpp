/*
 * Hands url to the prompt or the opener; only the opener's result is kept.
 */
#include "ui/widgets/open_url.h"

#include "ui/widgets/link_confirm.h"

namespace Kinetra::Utility {

void OpenURL::GoToURL() { UI::Utilities::LinkConfirm::Request(url); }

void OpenURL::OpenConfirmed() { lastResult_ = Core::UrlOpener::Open(url); }

}  // namespace Kinetra::Utility
