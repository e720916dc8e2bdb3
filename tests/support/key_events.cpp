// tests/support/key_events.cpp — key events into SDL's queue.
#include "tests/support/key_events.h"

// Pushes a zeroed event with type, state and scancode set; an event that SDL filters out also
// gives false.
bool tst_PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    return SDL_PushEvent(&e) == 1;
}
