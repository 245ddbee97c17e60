// The menus' texts from code: a key shown on a Text follows the language (the node gets bound to it);
// a text made of outside words (an address, a refusal) replaces any binding. Keys are in
// assets/strings/menu.json. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/render/text.h"

namespace Kinetra::UI::Scenes::MainMenu {

// Binds text to key (adding the binding when the node has none) and shows it now.
void ShowKey(Engine::Text* text, const std::string& key);
// Shows value as it is; a binding left from ShowKey stops overwriting it.
void ShowText(Engine::Text* text, const std::string& value);
// The key's string in the current language, "{0}", "{1}", ... filled in order.
std::string MenuString(const std::string& key, const std::vector<std::string>& arguments = {});

}  // namespace Kinetra::UI::Scenes::MainMenu
