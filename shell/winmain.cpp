// shell/winmain.cpp — the program: one instance, the machine brought up in its order, the main
// loop until the quit flag, and the tear-down.
#include <cstdlib>

#include "compat/com.h"
#include "compat/win32.h"
#include "foundation/transform.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    HANDLE mutex = CreateMutexA(nullptr, TRUE, "Quillhaven (Game)");
    if (!mutex) return 5;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return 5;
    }
    mth_InitTransformUnit();
    if (CoInitialize(nullptr) == 0) {
        if (app_StartGame(instance) == 0) {
            // QUILLHAVEN_REPLAY=1: the recorder replays C:\QUILHAVN.REC from the start, over and over.
            const char* replay = std::getenv("QUILLHAVEN_REPLAY");
            if (replay && replay[0] == '1') rec_StartReplay();
            while (gQuitRequested != 1) app_RunFrame();
            app_EndGame();
            CoUninitialize();
        }
    }
    CloseHandle(mutex);   // the instance lock's file goes with it
    return 0;
}
