#include "engine/render/debug_panel.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "engine/render/debug_option_registry.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {

DebugPanel* current = nullptr;

constexpr KeyCode ToggleKey = SDLK_BACKQUOTE;
constexpr float PanelWidth = 340.0f;

// The keys ImGui's widgets read, each at its own small slot of io.KeysDown.
struct KeyBinding {
    ImGuiKey_ imguiKey;
    KeyCode sdlKey;
};
constexpr KeyBinding keyBindings[] = {
    {ImGuiKey_Tab, SDLK_TAB},         {ImGuiKey_LeftArrow, SDLK_LEFT},   {ImGuiKey_RightArrow, SDLK_RIGHT},
    {ImGuiKey_UpArrow, SDLK_UP},      {ImGuiKey_DownArrow, SDLK_DOWN},   {ImGuiKey_Home, SDLK_HOME},
    {ImGuiKey_End, SDLK_END},         {ImGuiKey_Delete, SDLK_DELETE},    {ImGuiKey_Backspace, SDLK_BACKSPACE},
    {ImGuiKey_Enter, SDLK_RETURN},    {ImGuiKey_Escape, SDLK_ESCAPE},    {ImGuiKey_KeyPadEnter, SDLK_KP_ENTER},
    {ImGuiKey_A, SDLK_a},             {ImGuiKey_C, SDLK_c},              {ImGuiKey_V, SDLK_v},
    {ImGuiKey_X, SDLK_x},
};

Color ToColor(const ImU32 packed) {
    return {static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 24) & 0xFF) / 255.0f};
}

}  // namespace

DebugPanel* DebugPanel::Current() { return current; }

DebugPanel::DebugPanel(RenderLoop& loop) : loop_(loop) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // The panel keeps no state between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (std::size_t slot = 0; slot < std::size(keyBindings); ++slot) io.KeyMap[keyBindings[slot].imguiKey] = static_cast<int>(slot);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    PixelImage atlas(width, height);
    std::memcpy(atlas.rgba.data(), pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    fontTexture_ = std::make_shared<Texture>(std::move(atlas));
    fontTexture_->filter = TextureFilter::Point;
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_.get()));
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 6.0f;
    ImGui::GetStyle().Alpha = 0.96f;
    ImGui::SetCurrentContext(previous ? previous : context_);
    loop_.AddOverlay(this);
    current = this;
}

DebugPanel::~DebugPanel() {
    loop_.RemoveOverlay(this);
    if (current == this) current = nullptr;
    ImGui::DestroyContext(context_);
}

void DebugPanel::SetAllowed(const bool allowed) {
    allowed_ = allowed;
    if (!allowed_) Close();
}

bool DebugPanel::Open() {
    if (!allowed_) return false;
    open_ = true;
    return true;
}

void DebugPanel::Close() {
    open_ = false;
    itemRects_.clear();
    tookPointer_ = tookKeys_ = false;
}

std::optional<Rect> DebugPanel::ItemRect(const std::string& optionName) const {
    const auto found = itemRects_.find(optionName);
    if (found == itemRects_.end()) return std::nullopt;
    return found->second;
}

void DebugPanel::OnInput() {
    frameBuilt_ = false;
    tookPointer_ = tookKeys_ = false;
    if (allowed_ && Input::GetKeyDown(ToggleKey)) {
        if (open_) Close();
        else Open();
        // The grave key opens the panel; it types nothing into the game or a field.
        Input::SwallowKeys();
    }
    if (!open_) return;
    ImGui::SetCurrentContext(context_);
    FeedInput();
    ImGui::NewFrame();
    BuildWindow();
    ImGui::EndFrame();
    frameBuilt_ = true;
    const ImGuiIO& io = ImGui::GetIO();
    tookPointer_ = io.WantCaptureMouse;
    tookKeys_ = io.WantCaptureKeyboard;
    if (tookPointer_) Input::SwallowPointers();
    if (tookKeys_) Input::SwallowKeys();
}

void DebugPanel::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    const float height = static_cast<float>(Screen::Height());
    io.DisplaySize = ImVec2(static_cast<float>(Screen::Width()), height);
    const std::uint64_t ticks = SDL_GetTicks64();
    io.DeltaTime = lastFrameTicks_ && ticks > lastFrameTicks_ ? static_cast<float>(ticks - lastFrameTicks_) / 1000.0f : 1.0f / 60.0f;
    lastFrameTicks_ = ticks;
    // The pointer events of the frame, in order: a press and its release in one frame still click.
    bool down = io.MouseDown[0];
    glm::vec2 position = Input::MousePosition();
    for (const PointerInput& event : Input::PointerEvents()) {
        if (event.pointerId != Input::MousePointerId) continue;
        position = event.position;
        if (event.action == PointerAction::Down) down = true;
        if (event.action == PointerAction::Up) down = false;
    }
    io.MousePos = ImVec2(position.x, height - position.y);
    io.MouseDown[0] = down || Input::GetMouseButton();
    io.MouseWheel = Input::MouseWheel();
    for (std::size_t slot = 0; slot < std::size(keyBindings); ++slot) io.KeysDown[slot] = Input::GetKey(keyBindings[slot].sdlKey);
    io.KeyCtrl = Input::GetKey(SDLK_LCTRL) || Input::GetKey(SDLK_RCTRL);
    io.KeyShift = Input::GetKey(SDLK_LSHIFT) || Input::GetKey(SDLK_RSHIFT);
    io.KeyAlt = Input::GetKey(SDLK_LALT) || Input::GetKey(SDLK_RALT);
    if (!Input::TextInput().empty()) io.AddInputCharactersUTF8(Input::TextInput().c_str());
}

void DebugPanel::BuildWindow() {
    const float height = static_cast<float>(Screen::Height());
    ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(PanelWidth, std::min(height - 24.0f, 640.0f)), ImGuiCond_FirstUseEver);
    bool keepOpen = true;
    if (!ImGui::Begin("Debug Options", &keepOpen)) {
        ImGui::End();
        return;
    }
    itemRects_.clear();
    const auto remember = [&](const std::string& name) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        itemRects_[name] = Rect{min.x, height - max.y, max.x - min.x, max.y - min.y};
    };
    for (const std::string& category : DebugOptionRegistry::Categories()) {
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (const DebugOption* option : DebugOptionRegistry::Options()) {
            if (option->category != category) continue;
            ImGui::PushID(option->name.c_str());
            switch (option->kind) {
            case DebugOption::Kind::Toggle: {
                bool value = option->readToggle ? option->readToggle() : false;
                if (ImGui::Checkbox(option->name.c_str(), &value) && option->writeToggle) option->writeToggle(value);
                remember(option->name);
                break;
            }
            case DebugOption::Kind::Number: {
                float value = option->readNumber ? option->readNumber() : 0.0f;
                ImGui::SetNextItemWidth(150.0f);
                if (ImGui::InputFloat(option->name.c_str(), &value, option->step, option->step * 4.0f, "%.2f")) {
                    // A value the option does not take is refused, not clamped: the field says so.
                    const bool accepted = DebugOptionRegistry::Accepts(*option, value) && option->writeNumber;
                    if (accepted) option->writeNumber(value);
                    refused_[option->name] = !accepted;
                }
                remember(option->name);
                if (refused_[option->name])
                    ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "takes %.0f to %.0f only", static_cast<double>(option->minimum),
                                       static_cast<double>(option->maximum));
                break;
            }
            case DebugOption::Kind::Button:
                if (ImGui::Button(option->name.c_str()) && option->press) option->press();
                remember(option->name);
                break;
            }
            if (option->note) {
                const std::string note = option->note();
                if (!note.empty()) ImGui::TextDisabled("%s", note.c_str());
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
    if (!keepOpen) Close();
}

void DebugPanel::OnDraw(Display& display) {
    if (!open_ || !frameBuilt_) return;
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const float height = static_cast<float>(display.Height());
    for (int list = 0; list < data->CmdListsCount; ++list) {
        const ImDrawList& commands = *data->CmdLists[list];
        // ImGui's y runs down from the top; the display's up from the bottom.
        vertices_.resize(static_cast<std::size_t>(commands.VtxBuffer.Size));
        for (int index = 0; index < commands.VtxBuffer.Size; ++index) {
            const ImDrawVert& source = commands.VtxBuffer[index];
            vertices_[static_cast<std::size_t>(index)] = {{source.pos.x, height - source.pos.y}, ToColor(source.col), {source.uv.x, source.uv.y}};
        }
        for (const ImDrawCmd& command : commands.CmdBuffer) {
            if (command.UserCallback || command.ElemCount == 0) continue;
            const ImVec4 clip = command.ClipRect;
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            indices_.resize(command.ElemCount);
            for (unsigned int element = 0; element < command.ElemCount; ++element)
                indices_[element] = static_cast<int>(commands.IdxBuffer[static_cast<int>(command.IdxOffset + element)]);
            display.PushClip({clip.x, height - clip.w, clip.z - clip.x, clip.w - clip.y});
            const auto* texture = static_cast<const Texture*>(command.TextureId);
            display.DrawTriangles(texture ? texture : fontTexture_.get(), vertices_.data() + command.VtxOffset,
                                  static_cast<int>(vertices_.size() - command.VtxOffset), indices_.data(), static_cast<int>(command.ElemCount));
            display.PopClip();
        }
    }
}

}  // namespace Engine
