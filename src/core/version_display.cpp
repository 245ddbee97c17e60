/*
 * Builds the version line from the app version, build manifest, system description and app
 * identifier. CurrentText gathers these values and ComposeText formats them from its arguments
 * alone. Enabling the component or flipping the toggle leads to Refresh, which writes the result
 * into the wired text.
 */
#include "core/version_display.h"

#include <sys/utsname.h>

#include "core/application_information.h"

namespace Kinetra::UI::Utilities {

std::string VersionDisplay::PlatformLabel(std::string_view description) {
    if (description.find("Android") != std::string_view::npos) return "Android";
    if (description.find("iPhone") != std::string_view::npos) return "iOS iPhone";
    if (description.find("iPad") != std::string_view::npos) return "iOS iPad";
    // An unmatched description is shown as it is, for example "Linux 6.1 x86_64".
    return std::string(description);
}

std::string VersionDisplay::IdentifierTail(std::string_view identifier) {
    const auto dot = identifier.rfind('.');
    return std::string(dot == std::string_view::npos ? identifier : identifier.substr(dot));
}

std::string VersionDisplay::ComposeText(bool showShortForm, std::string_view version,
                                        const Orvo::CommonToolkit::BuildTools::CloudBuildManifestData& manifest,
                                        std::string_view description, std::string_view identifier) {
    const std::string& build = manifest.buildNumber;
    // A copy, so that shortening it leaves the manifest untouched; an id of seven characters or
    // fewer stays whole.
    std::string commit = manifest.scmCommitId;
    if (commit.size() > 7) commit.resize(7);
    if (showShortForm) return "v" + std::string(version) + " (" + build + ")";
    // The long form reads like "v1.2.3 - abcdef1 :: .game :: Android :: 45".
    return "v" + std::string(version) + " - " + commit + " :: " + IdentifierTail(identifier) + " :: " +
           PlatformLabel(description) + " :: " + build;
}

std::string VersionDisplay::OperatingSystemDescription() {
    utsname name{};
    if (uname(&name) != 0) return "Unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

void VersionDisplay::OnEnable() { Refresh(); }

// True selects the short form, false the long one.
void VersionDisplay::OnToggleFlipped(bool newVal) {
    showShortForm = newVal;
    Refresh();
}

void VersionDisplay::Refresh() {
    // Without a wired text there is nothing to update, and the chosen form is kept for later.
    if (text) text->text = CurrentText(showShortForm);
}

std::string VersionDisplay::CurrentText(bool showShortForm) {
    return ComposeText(showShortForm, Core::ApplicationInformation::Version(),
                       Orvo::CommonToolkit::BuildTools::CloudBuildManifest::ManifestData(),
                       OperatingSystemDescription(), Core::ApplicationInformation::Identifier());
}

}  // namespace Kinetra::UI::Utilities
