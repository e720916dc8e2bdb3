// compat/main/main.cpp — the program's entry: builds WinMain's arguments and runs the game's WinMain.
#include "compat/win32.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    // QUILLHAVEN_FRAMES=N: the message pump quits by itself after N polls of an empty queue.
    const char* frames = std::getenv("QUILLHAVEN_FRAMES");
    if (frames && *frames) w32_SetEmptyPollLimit(std::atoi(frames));
    // QUILLHAVEN_QUIT_KEY=c: the character c is typed once just before that quit.
    const char* key = std::getenv("QUILLHAVEN_QUIT_KEY");
    if (key && *key) w32_SetQuitCharacter((unsigned char)key[0]);

    // The command line as Windows hands it over: the arguments after the program name.
    std::string line;
    for (int i = 1; i < argc; i++) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
    SDL_Quit();
    return result;
}
