// tests/support/key_events.h — keys pressed and released as the window system reports them.
#pragma once

#include <SDL.h>

// Queues a key-down or key-up event for the main window; false when SDL refused it.
bool tst_PushKey(SDL_Scancode scancode, bool down);
