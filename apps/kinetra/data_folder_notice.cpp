#include "data_folder_notice.h"

#include "engine/node.h"
#include "engine/render/text.h"
#include "engine/world.h"

namespace Kinetra::App {

void ShowDataFolderNotice(Engine::World& world, const std::string& text) {
    const Engine::Node* notice = world.Template("DataFolderNotice");
    // Without the template the warning is still in the log and on the terminal.
    if (!notice) return;
    Engine::Node& placed = world.Instantiate(*notice);
    world.DontDestroyOnLoad(placed);
    if (auto* label = placed.GetComponentInChildren<Engine::Text>()) label->text = text;
}

}  // namespace Kinetra::App
