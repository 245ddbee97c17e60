// Input: mouse, touch and keyboard state of the current frame, filled from SDL events by the input
// hook (or injected by tests and tools). Mouse and touches are both pointers, in screen pixels with y
// up: the mouse has id MousePointerId, each finger its own id. The Escape key and the Back key both
// count as "back". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"

union SDL_Event;

namespace Engine {

using KeyCode = std::int32_t;  // SDL key codes (SDLK_*)

enum class PointerAction { Down, Move, Up };

struct PointerInput {
    int pointerId = 0;
    PointerAction action = PointerAction::Move;
    glm::vec2 position{0.0f};
};

class Input {
public:
    static constexpr int MousePointerId = -1;

    // Starts a frame: forgets last frame's presses and releases.
    static void BeginFrame();
    // Reads one SDL event (window coordinates are converted to screen pixels).
    static void ProcessSdlEvent(const SDL_Event& event);
    // Polls every pending SDL event.
    static void PollSdlEvents();

    // Injection (tests, tools, later hands-free activation).
    static void InjectPointer(int pointerId, PointerAction action, glm::vec2 screenPosition);
    static void InjectKey(KeyCode key, bool down);
    // Text typed this frame (UTF-8), as SDL's text input reports it after the keyboard layout.
    static void InjectText(std::string_view utf8) { typedText_ += utf8; }
    // Wheel notches of this frame: positive away from the user (up), negative towards.
    static void InjectMouseWheel(float notches) { mouseWheel_ += notches; }
    static void RequestQuit() { quitRequested_ = true; }

    // An overlay that took this frame's input (the debug panel) hides it from the game: no pointer
    // events, wheel or held mouse; no keys held, pressed or released, no text.
    static void SwallowPointers();
    static void SwallowKeys();

    // Pointer events of this frame in arrival order.
    static const std::vector<PointerInput>& PointerEvents() { return pointerEvents_; }
    static glm::vec2 MousePosition() { return mousePosition_; }
    static bool GetMouseButton() { return mouseHeld_; }
    // The wheel's notches this frame (summed over its events; 0 when it did not turn).
    static float MouseWheel() { return mouseWheel_; }
    static const std::string& TypedText() { return typedText_; }
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Escape or Back went down this frame.
    static bool BackPressed();
    // The window was closed or the process was asked to stop.
    static bool QuitRequested() { return quitRequested_; }
    static void Reset();

    // Raised when back is pressed, after the frame's events were read.
    static Event<>& OnBack();
    // The window lost (false) or got (true) the keyboard focus; was minimised (true) or restored.
    static Event<bool>& OnApplicationFocus();
    static Event<bool>& OnApplicationPause();

private:
    static inline std::vector<PointerInput> pointerEvents_;
    static inline std::vector<KeyCode> held_;
    static inline std::vector<KeyCode> pressed_;
    static inline std::vector<KeyCode> released_;
    static inline glm::vec2 mousePosition_{0.0f};
    static inline bool mouseHeld_ = false;
    static inline float mouseWheel_ = 0.0f;
    static inline std::string typedText_;
    static inline bool quitRequested_ = false;
};

}  // namespace Engine
