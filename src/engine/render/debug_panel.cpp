/*
 * Shows the registered debug options in an ImGui window and draws it through the engine's own
 * display. OnInput runs first in a frame: it feeds input to ImGui, builds the window, which calls
 * the options' callbacks, and swallows the input that ImGui wants. OnDraw then turns that frame
 * into triangles and shows them through a cached picture, redrawn only when the hash of the draw
 * data changes. ImGui's y runs down and the engine's up, so mouse position, item rectangles,
 * vertices and clips are all flipped on the way.
 */
#include "engine/render/debug_panel.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/debug_option_registry.h"
#include "engine/render/display.h"
#include "engine/render/input.h"
#include "engine/render/texture.h"

namespace Engine {

namespace {

// The panel constructed last. It is not owned here, and the destructor clears it only if it still
// points to that panel.
DebugPanel* current = nullptr;

constexpr KeyCode ToggleKey = SDLK_BACKQUOTE;
constexpr float PanelWidth = 340.0f;

// The keys ImGui's widgets read, each at its own small slot of io.KeysDown.
struct KeyBinding {
    ImGuiKey_ imguiKey;
    KeyCode sdlKey;
};
// A row's index is its slot: Tab is 0, the left arrow 1. SDL codes for keys such as the arrows
// have a high bit set and are far too large to index KeysDown directly.
constexpr KeyBinding keyBindings[] = {
    {ImGuiKey_Tab, SDLK_TAB},         {ImGuiKey_LeftArrow, SDLK_LEFT},   {ImGuiKey_RightArrow, SDLK_RIGHT},
    {ImGuiKey_UpArrow, SDLK_UP},      {ImGuiKey_DownArrow, SDLK_DOWN},   {ImGuiKey_Home, SDLK_HOME},
    {ImGuiKey_End, SDLK_END},         {ImGuiKey_Delete, SDLK_DELETE},    {ImGuiKey_Backspace, SDLK_BACKSPACE},
    {ImGuiKey_Enter, SDLK_RETURN},    {ImGuiKey_Escape, SDLK_ESCAPE},    {ImGuiKey_KeyPadEnter, SDLK_KP_ENTER},
    {ImGuiKey_A, SDLK_a},             {ImGuiKey_C, SDLK_c},              {ImGuiKey_V, SDLK_v},
    {ImGuiKey_X, SDLK_x},
};

// ImGui's default packing has red in the lowest byte and alpha in the highest: 0x80FF0000 is blue
// with alpha 128 / 255, about 0.5.
Color ToColor(const ImU32 packed) {
    return {static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
            static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>((packed >> 24) & 0xFF) / 255.0f};
}

}  // namespace

DebugPanel* DebugPanel::Current() { return current; }

DebugPanel::DebugPanel(RenderLoop& loop) : loop_(loop) {
    IMGUI_CHECKVERSION();
    // Creating the panel must not take the current context away from other ImGui code, so it is
    // remembered here and put back at the end.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // The panel keeps no state between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Tells ImGui which slot stands for which of its keys; FeedInput fills the same slots by the
    // same index.
    for (std::size_t slot = 0; slot < std::size(keyBindings); ++slot) io.KeyMap[keyBindings[slot].imguiKey] = static_cast<int>(slot);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    PixelImage atlas(width, height);
    // The pixels belong to ImGui's font atlas, so they are copied into an image that the texture
    // can take over.
    std::memcpy(atlas.rgba.data(), pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    fontTexture_ = std::make_shared<Texture>(std::move(atlas));
    fontTexture_->filter = TextureFilter::Point;
    // ImGui keeps only this raw pointer and hands it back in each draw command, where DrawLists
    // casts it to a Texture. fontTexture_ must therefore outlive the draw data.
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_.get()));
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 6.0f;
    ImGui::GetStyle().Alpha = 0.96f;
    ImGui::SetCurrentContext(previous ? previous : context_);
    loop_.AddOverlay(this);
    current = this;
}

DebugPanel::~DebugPanel() {
    // The loop was given a plain pointer to this panel, so it is taken out before the context is
    // destroyed.
    loop_.RemoveOverlay(this);
    if (current == this) current = nullptr;
    ImGui::DestroyContext(context_);
}

// Withdrawing permission also closes an open panel; granting it does not open one.
void DebugPanel::SetAllowed(const bool allowed) {
    allowed_ = allowed;
    if (!allowed_) Close();
}

bool DebugPanel::Open() {
    if (!allowed_) return false;
    open_ = true;
    return true;
}

// Also drops the item rectangles and the captured-input flags, so that a closed panel reports no
// positions and claims no input.
void DebugPanel::Close() {
    open_ = false;
    itemRects_.clear();
    tookPointer_ = tookKeys_ = false;
}

// The rectangle is in screen pixels with y up, as remembered by BuildWindow; empty when none is
// remembered under that name.
std::optional<Rect> DebugPanel::ItemRect(const std::string& optionName) const {
    const auto found = itemRects_.find(optionName);
    if (found == itemRects_.end()) return std::nullopt;
    return found->second;
}

void DebugPanel::OnInput() {
    // Cleared every frame so that OnDraw cannot render without a frame behind it, as when Open()
    // is called after this step has already run.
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
    // Ends the frame here rather than leaving it to the drawing step, so the next NewFrame is
    // valid even if nothing is drawn in between.
    ImGui::EndFrame();
    frameBuilt_ = true;
    const ImGuiIO& io = ImGui::GetIO();
    tookPointer_ = io.WantCaptureMouse;
    tookKeys_ = io.WantCaptureKeyboard;
    // Swallowing comes after FeedInput has read the input; done earlier, it would keep the input
    // from the panel as well.
    if (tookPointer_) Input::SwallowPointers();
    if (tookKeys_) Input::SwallowKeys();
}

void DebugPanel::FeedInput() {
    ImGuiIO& io = ImGui::GetIO();
    const float height = static_cast<float>(Screen::Height());
    io.DisplaySize = ImVec2(static_cast<float>(Screen::Width()), height);
    const std::uint64_t ticks = SDL_GetTicks64();
    // ImGui needs a time step above zero, so the first frame and two frames within one millisecond
    // count as 1/60 s. Otherwise 16 ms gives 0.016.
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
    // Flips y: on a screen 1080 high, a pointer at y 1000 is at 80 for ImGui.
    io.MousePos = ImVec2(position.x, height - position.y);
    io.MouseDown[0] = down || Input::GetMouseButton();
    io.MouseWheel = Input::MouseWheel();
    for (std::size_t slot = 0; slot < std::size(keyBindings); ++slot) io.KeysDown[slot] = Input::GetKey(keyBindings[slot].sdlKey);
    io.KeyCtrl = Input::GetKey(SDLK_LCTRL) || Input::GetKey(SDLK_RCTRL);
    io.KeyShift = Input::GetKey(SDLK_LSHIFT) || Input::GetKey(SDLK_RSHIFT);
    io.KeyAlt = Input::GetKey(SDLK_LALT) || Input::GetKey(SDLK_RALT);
    if (!Input::TypedText().empty()) io.AddInputCharactersUTF8(Input::TypedText().c_str());
}

void DebugPanel::BuildWindow() {
    const float height = static_cast<float>(Screen::Height());
    ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
    // Leaves a 12-pixel margin above and below on low screens: a height of 600 gives 576, while
    // 1080 gives the full 640. Applied on first use only, so that the user can move and resize the
    // window.
    ImGui::SetNextWindowSize(ImVec2(PanelWidth, std::min(height - 24.0f, 640.0f)), ImGuiCond_FirstUseEver);
    bool keepOpen = true;
    // Begin returns false when the window is collapsed, but ImGui wants End called in either case.
    if (!ImGui::Begin("Debug Options", &keepOpen)) {
        ImGui::End();
        return;
    }
    itemRects_.clear();
    const auto remember = [&](const std::string& name) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        // Rect starts at the bottom-left, so an item from y 100 to 120 on a screen 1080 high is
        // stored at y 960 with height 20.
        itemRects_[name] = Rect{min.x, height - max.y, max.x - min.x, max.y - min.y};
    };
    for (const std::string& category : DebugOptionRegistry::Categories()) {
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        // Goes through all options once per category, so options from different containers end up
        // under one shared heading.
        for (const DebugOption* option : DebugOptionRegistry::Options()) {
            if (option->category != category) continue;
            ImGui::PushID(option->name.c_str());
            switch (option->kind) {
            case DebugOption::Kind::Toggle: {
                // The value is read from its owner every frame, so changes made elsewhere show at
                // once; with no reader the box shows as off.
                bool value = option->readToggle ? option->readToggle() : false;
                if (ImGui::Checkbox(option->name.c_str(), &value) && option->writeToggle) option->writeToggle(value);
                remember(option->name);
                break;
            }
            case DebugOption::Kind::Number: {
                float value = option->readNumber ? option->readNumber() : 0.0f;
                ImGui::SetNextItemWidth(150.0f);
                // True only when the value was edited. The last step is the one used with Ctrl
                // held: four times the normal, so 0.05 becomes 0.20.
                if (ImGui::InputFloat(option->name.c_str(), &value, option->step, option->step * 4.0f, "%.2f")) {
                    // A value the option does not take is refused, not clamped: the field says so.
                    const bool accepted = DebugOptionRegistry::Accepts(*option, value) && option->writeNumber;
                    if (accepted) option->writeNumber(value);
                    // Kept between frames, so the hint below stays until the next edit is
                    // accepted. With the default range, typing 10.5 leaves the option as it was
                    // and shows "takes 0 to 10 only".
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
                if (!note.empty()) {
                    ImGui::PushTextWrapPos(0.0f);
                    // Passing the note through "%s" prints any percent sign in it as it is.
                    ImGui::TextDisabled("%s", note.c_str());
                    ImGui::PopTextWrapPos();
                }
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
    // Begin clears keepOpen when the window's close button is clicked. Closing waits until End, so
    // the ImGui frame stays balanced.
    if (!keepOpen) Close();
}

void DebugPanel::OnDraw(Display& display) {
    if (!open_ || !frameBuilt_) return;
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    // The software renderer draws ImGui's many small triangles slowly: the panel is drawn once into a
    // picture of its own whenever its lists change, and that picture is what each frame shows.
    const std::uint64_t hash = HashDrawData(*data);
    if (!cache_ || hash != cachedHash_) {
        // If no picture can be made, the lists are drawn straight to the display for this frame.
        // Dropping the cache makes the next frame try again instead of showing an old picture.
        if (!RenderCache(display, *data)) {
            DrawLists(display, *data);
            cache_.reset();
            return;
        }
        cachedHash_ = hash;
    }
    if (cache_) display.DrawRect(cache_.get(), cacheRect_, {0, 0, 1, 1}, Color::White());
}

std::uint64_t DebugPanel::HashDrawData(const ImDrawData& data) {
    // FNV-1a, eight bytes at a time, over everything that decides the pixels.
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* bytes, std::size_t size) {
        const auto* byte = static_cast<const unsigned char*>(bytes);
        std::size_t index = 0;
        // Whole words first, then the remaining bytes one by one: 20 bytes are two words and four
        // single steps. The memcpy reads each word without needing aligned data.
        for (; index + 8 <= size; index += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, byte + index, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; index < size; ++index) hash = (hash ^ byte[index]) * 1099511628211ull;
    };
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& commands = *data.CmdLists[list];
        mix(commands.VtxBuffer.Data, static_cast<std::size_t>(commands.VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(commands.IdxBuffer.Data, static_cast<std::size_t>(commands.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& command : commands.CmdBuffer) {
            mix(&command.ClipRect, sizeof command.ClipRect);
            mix(&command.TextureId, sizeof command.TextureId);
            mix(&command.ElemCount, sizeof command.ElemCount);
        }
    }
    return hash;
}

// Draws the lists offscreen, reads the pixels back and keeps only the part the panel covers. On
// false the cached picture is unchanged and the caller decides what to show.
bool DebugPanel::RenderCache(Display& display, const ImDrawData& data) {
    const int width = display.Width();
    const int height = display.Height();
    // The panel's bounds on screen (ImGui's y down).
    float left = static_cast<float>(width), top = static_cast<float>(height), right = 0, bottom = 0;
    for (int list = 0; list < data.CmdListsCount; ++list)
        for (const ImDrawVert& vertex : data.CmdLists[list]->VtxBuffer) {
            left = std::min(left, vertex.pos.x);
            right = std::max(right, vertex.pos.x);
            top = std::min(top, vertex.pos.y);
            bottom = std::max(bottom, vertex.pos.y);
        }
    // Rounds outwards so that partly covered edge pixels are kept: 12.4 to 351.2 becomes 12 to
    // 352. Clamping keeps the crop inside the readback, and a panel wholly off screen ends up
    // empty and is refused below.
    const int x0 = std::clamp(static_cast<int>(std::floor(left)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(top)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(right)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(bottom)), 0, height);
    if (x1 <= x0 || y1 <= y0) return false;
    // The target has the full display size, so DrawLists can use the same coordinates as on
    // screen.
    if (!display.BeginOffscreen(width, height, Color{0, 0, 0, 0})) return false;
    DrawLists(display, data);
    readback_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The result is checked only after EndOffscreen, so a failed read still leaves offscreen
    // drawing.
    const bool read = display.ReadOffscreen(readback_.data(), width * 4);
    display.EndOffscreen();
    if (!read) return false;
    const int cropWidth = x1 - x0;
    const int cropHeight = y1 - y0;
    PixelImage picture(cropWidth, cropHeight);
    for (int row = 0; row < cropHeight; ++row) {
        // Rows are width * 4 bytes apart: with width 1920 and x0 and y0 both 12, the first pixel
        // starts at byte (12 * 1920 + 12) * 4 = 92208.
        const std::uint8_t* source = readback_.data() + (static_cast<std::size_t>(y0 + row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0)) * 4;
        std::uint8_t* target = picture.Pixel(0, row);
        for (int column = 0; column < cropWidth; ++column, source += 4, target += 4) {
            // Drawn over transparent black, the colours came out multiplied by their alpha.
            const unsigned alpha = source[3];
            // Divides the alpha out again, rounding to nearest: 64 at alpha 128 gives (16320 + 64)
            // / 128 = 128. Alpha 0 has no colour to recover, and the limit of 255 covers a channel
            // that is larger than its alpha.
            const auto straight = [alpha](std::uint8_t channel) {
                return alpha == 0 ? std::uint8_t{0} : static_cast<std::uint8_t>(std::min(255u, (channel * 255u + alpha / 2) / alpha));
            };
            // The readback has blue first and the picture red first, so the outer two channels
            // swap.
            target[0] = straight(source[2]);
            target[1] = straight(source[1]);
            target[2] = straight(source[0]);
            target[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    // An unchanged size reuses the texture and only replaces its pixels; a new size needs a new
    // texture.
    if (!cache_ || cache_->Width() != cropWidth || cache_->Height() != cropHeight) {
        cache_ = std::make_shared<Texture>(std::move(picture));
        cache_->filter = TextureFilter::Point;
    } else {
        cache_->Update(std::move(picture));
    }
    // Rows 12 to 652 on a display 1080 high give a rectangle at y 428 with height 640.
    cacheRect_ = Rect{static_cast<float>(x0), static_cast<float>(height - y1), static_cast<float>(cropWidth), static_cast<float>(cropHeight)};
    return true;
}

void DebugPanel::DrawLists(Display& display, const ImDrawData& data) {
    const float height = static_cast<float>(display.Height());
    for (int list = 0; list < data.CmdListsCount; ++list) {
        const ImDrawList& commands = *data.CmdLists[list];
        // ImGui's y runs down from the top; the display's up from the bottom.
        vertices_.resize(static_cast<std::size_t>(commands.VtxBuffer.Size));
        for (int index = 0; index < commands.VtxBuffer.Size; ++index) {
            const ImDrawVert& source = commands.VtxBuffer[index];
            vertices_[static_cast<std::size_t>(index)] = {{source.pos.x, height - source.pos.y}, ToColor(source.col), {source.uv.x, source.uv.y}};
        }
        for (const ImDrawCmd& command : commands.CmdBuffer) {
            // Commands with a user callback carry no triangles to draw here, so they are skipped
            // like empty ones.
            if (command.UserCallback || command.ElemCount == 0) continue;
            const ImVec4 clip = command.ClipRect;
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            indices_.resize(command.ElemCount);
            for (unsigned int element = 0; element < command.ElemCount; ++element)
                indices_[element] = static_cast<int>(commands.IdxBuffer[static_cast<int>(command.IdxOffset + element)]);
            // The clip's lower edge, clip.w in ImGui's terms, becomes the rectangle's y. Each push
            // is matched by the pop after the draw.
            display.PushClip({clip.x, height - clip.w, clip.z - clip.x, clip.w - clip.y});
            // This is the pointer given to SetTexID; a command without one falls back to the font
            // texture.
            const auto* texture = static_cast<const Texture*>(command.TextureId);
            display.DrawTriangles(texture ? texture : fontTexture_.get(), vertices_.data() + command.VtxOffset,
                                  static_cast<int>(vertices_.size() - command.VtxOffset), indices_.data(), static_cast<int>(command.ElemCount));
            display.PopClip();
        }
    }
}

}  // namespace Engine
