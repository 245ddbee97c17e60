// The in-game debug panel: a Dear ImGui window over the game listing the registered debug options
// (DebugOptionRegistry) by category, drawn through the Display like everything else, so it shows in a
// window and in headless screenshots alike. Input comes from Engine::Input; while the panel wants
// the mouse or the keyboard the game gets none of it (Escape typed into a field does not go back).
// The grave key opens and closes it; closed, it builds no ImGui frame at all. Nothing is saved
// (no imgui.ini). Main thread only.
//
//   Engine::DebugPanel panel(renderLoop);   // lives as long as the loop
//   panel.SetAllowed(devBuild);             // a release build never opens it
//   panel.Open();
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/render_loop.h"
#include "engine/render/screen.h"

struct ImGuiContext;
struct ImDrawData;

namespace Engine {

class Texture;
struct Vertex;

class DebugPanel final : public RenderOverlay {
public:
    explicit DebugPanel(RenderLoop& loop);
    ~DebugPanel() override;
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // Not allowed: the key does nothing and Open fails.
    void SetAllowed(bool allowed);
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }

    // Where an option's widget was drawn last frame (screen pixels, y up); nothing when not shown.
    std::optional<Rect> ItemRect(const std::string& optionName) const;
    // The panel took this frame's mouse or keyboard.
    bool TookPointer() const { return tookPointer_; }
    bool TookKeys() const { return tookKeys_; }

    void OnInput() override;
    void OnDraw(Display& display) override;

    // The panel of the running game (null when none).
    static DebugPanel* Current();

private:
    void BuildWindow();
    void FeedInput();
    void DrawLists(Display& display, const ImDrawData& data);
    bool RenderCache(Display& display, const ImDrawData& data);
    static std::uint64_t HashDrawData(const ImDrawData& data);

    RenderLoop& loop_;
    ImGuiContext* context_ = nullptr;
    std::shared_ptr<Texture> fontTexture_;
    bool allowed_ = true;
    bool open_ = false;
    bool frameBuilt_ = false;
    bool tookPointer_ = false;
    bool tookKeys_ = false;
    std::map<std::string, Rect> itemRects_;
    std::map<std::string, bool> refused_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint8_t> readback_;
    std::shared_ptr<Texture> cache_;
    Rect cacheRect_{};
    std::uint64_t cachedHash_ = 0;
    std::vector<int> indices_;
    std::uint64_t lastFrameTicks_ = 0;
};

}  // namespace Engine
