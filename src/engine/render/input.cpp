/*
 * Gathers pointer, key and text input for one frame at a time and answers queries about it.
 * PollSdlEvents passes each SDL event to ProcessSdlEvent, which converts it to screen pixels with
 * y up and feeds the same Inject methods that other callers can use directly. BeginFrame discards
 * the last frame's events, so it has to run before new ones are gathered. Held keys and the mouse
 * state carry over between frames.
 */
#include "engine/render/input.h"

#include <algorithm>

#include <SDL.h>

#include "engine/render/display.h"
#include "engine/render/screen.h"

namespace Engine {
namespace {
bool Contains(const std::vector<KeyCode>& keys, KeyCode key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

// Window coordinates (y down, possibly scaled by high-DPI) to screen pixels (y up).
glm::vec2 WindowToScreen(float x, float y, SDL_Window* window) {
    // Scale 1 remains when the window is unknown or has no size, which also avoids dividing by
    // zero.
    float scaleX = 1;
    float scaleY = 1;
    if (window) {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        if (windowWidth > 0 && windowHeight > 0) {
            scaleX = static_cast<float>(Screen::Width()) / static_cast<float>(windowWidth);
            scaleY = static_cast<float>(Screen::Height()) / static_cast<float>(windowHeight);
        }
    }
    // With an 800 x 600 window on a 1600 x 1200 screen, (100, 50) becomes (200, 1100).
    return {x * scaleX, static_cast<float>(Screen::Height()) - y * scaleY};
}
}  // namespace

void Input::BeginFrame() {
    pointerEvents_.clear();
    pressed_.clear();
    released_.clear();
    mouseWheel_ = 0.0f;
    typedText_.clear();
}

void Input::SwallowPointers() {
    pointerEvents_.clear();
    mouseWheel_ = 0.0f;
    // A button still down counts as up until the next Down event; the last mouse position is kept.
    mouseHeld_ = false;
}

void Input::SwallowKeys() {
    // Key repeats are ignored in ProcessSdlEvent, so a key that is physically down stays unheld
    // until it is pressed anew. Letting go of it still reports a release.
    held_.clear();
    pressed_.clear();
    released_.clear();
    typedText_.clear();
}

void Input::InjectPointer(int pointerId, PointerAction action, glm::vec2 screenPosition) {
    pointerEvents_.push_back({pointerId, action, screenPosition});
    // Only the mouse has state that outlasts the frame; fingers exist just as events.
    if (pointerId == MousePointerId) {
        mousePosition_ = screenPosition;
        if (action == PointerAction::Down) mouseHeld_ = true;
        if (action == PointerAction::Up) mouseHeld_ = false;
    }
}

void Input::InjectKey(KeyCode key, bool down) {
    if (down) {
        // A second Down for a held key is dropped, so pressed_ reports one press. A key tapped
        // within one frame ends up in both pressed_ and released_ but not in held_.
        if (!Contains(held_, key)) {
            held_.push_back(key);
            pressed_.push_back(key);
        }
    } else {
        std::erase(held_, key);
        released_.push_back(key);
    }
}

void Input::ProcessSdlEvent(const SDL_Event& event) {
    // Window, mouse and key events keep windowID at the same place in SDL's union. Only the mouse
    // cases use the result.
    SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
    switch (event.type) {
    case SDL_QUIT: quitRequested_ = true; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also sends touches as imitation mouse events; without this test a tap would arrive
        // twice, once as a finger and once as the mouse.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        InjectPointer(MousePointerId, event.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                      WindowToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y), window));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        InjectPointer(MousePointerId, PointerAction::Move,
                      WindowToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), window));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // The finger id is masked below to 31 bits to fit a non-negative int. Its y is flipped:
        // 0.25 from the top of a 1200-high screen becomes 900.
        const PointerAction action = event.type == SDL_FINGERDOWN ? PointerAction::Down
                                     : event.type == SDL_FINGERUP ? PointerAction::Up
                                                                  : PointerAction::Move;
        // Fingers report 0..1 over the window, y down.
        InjectPointer(static_cast<int>(event.tfinger.fingerId & 0x7FFFFFFF), action,
                      {event.tfinger.x * static_cast<float>(Screen::Width()),
                       (1.0f - event.tfinger.y) * static_cast<float>(Screen::Height())});
        break;
    }
    case SDL_MOUSEWHEEL:
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        // A flipped direction, as with natural scrolling, reports the opposite sign; negating it
        // gives callers one meaning for both settings.
        InjectMouseWheel(static_cast<float>(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y));
        break;
    case SDL_KEYDOWN:
        // Repeats must be dropped here, or a key cleared by SwallowKeys would count as pressed
        // again while still down.
        if (!event.key.repeat) InjectKey(event.key.keysym.sym, true);
        break;
    case SDL_KEYUP: InjectKey(event.key.keysym.sym, false); break;
    case SDL_TEXTINPUT: InjectText(event.text.text); break;
    case SDL_WINDOWEVENT:
        // SIZE_CHANGED also comes when the program resizes the window, where RESIZED does not.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            if (Display* display = Display::Current()) display->RefreshSize();
        }
        // The window's focus and minimising are the application's focus and pause.
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) OnApplicationFocus().Raise(false);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) OnApplicationFocus().Raise(true);
        else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) OnApplicationPause().Raise(true);
        else if (event.window.event == SDL_WINDOWEVENT_RESTORED) OnApplicationPause().Raise(false);
        break;
    default: break;
    }
}

void Input::PollSdlEvents() {
    // Without SDL's event system there is nothing to poll; injected input works regardless.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) ProcessSdlEvent(event);
}

bool Input::GetKey(KeyCode key) { return Contains(held_, key); }
bool Input::GetKeyDown(KeyCode key) { return Contains(pressed_, key); }
bool Input::GetKeyUp(KeyCode key) { return Contains(released_, key); }
// Escape on a keyboard or Android's back key, true only in the frame it goes down.
bool Input::BackPressed() { return GetKeyDown(SDLK_ESCAPE) || GetKeyDown(SDLK_AC_BACK); }

void Input::Reset() {
    // Clears the per-frame lists; the lines after it drop what BeginFrame keeps. The mouse
    // position and event subscribers remain.
    BeginFrame();
    held_.clear();
    mouseHeld_ = false;
    quitRequested_ = false;
}

Event<bool>& Input::OnApplicationFocus() {
    // Created on first use, so subscribing works even during static initialisation.
    static Event<bool> focus;
    return focus;
}

Event<bool>& Input::OnApplicationPause() {
    // True means paused, the reverse sense of the focus event, where true means active.
    static Event<bool> paused;
    return paused;
}

Event<>& Input::OnBack() {
    static Event<> back;
    return back;
}

}  // namespace Engine
