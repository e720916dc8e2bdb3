// shell/frame.cpp — the first call of every frame: messages, the previous frame's drawing and
// flip, the mouse word, and the frame step that every per-frame routine scales its rates by.
#include "shell/frame.h"

#include <cstdio>

#include "compat/file.h"
#include "compat/win32.h"
#include "hero/hero.h"
#include "platform/drawlist.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"
#include "shell/settings.h"
#include "world/object.h"

u32 gScreenshotNumber;
FrameTimer gFrameTimer;

static u16 sPrevMouseButtons;
static int sWasSteering;
static int sHeroRadius = 24;   // pixels; 40 while the cursor is near the hero

static i32 ClampStep(i64 step)
{
    if (step < FRAME_STEP_MIN) return FRAME_STEP_MIN;
    if (step > FRAME_STEP_MAX) return FRAME_STEP_MAX;
    return (i32)step;
}

int app_StepFrameTimer(i64 elapsedMs)
{
    FrameTimer& t = gFrameTimer;
    if (elapsedMs < 0) elapsedMs = 0;
    i64 raw = elapsedMs * 409600 / 3333;   // 4096 per 33.33 ms
    t.raw = raw > 0x7FFFFFFF ? 0x7FFFFFFF : (i32)raw;

    // Faster than 120 frames per second: give the time back.
    int slept = 0;
    if (raw >= 1 && raw <= 1023) {
        slept = (int)(1024 / raw);
        Sleep((DWORD)slept);
    }
    t.lastSleep = slept;

    // Clamped before averaging, so one loading pause counts as at most 8192.
    t.history[t.writeIndex] = ClampStep(raw);
    t.writeIndex = (t.writeIndex + 1) % FRAME_HISTORY;
    i64 sum = 0;
    for (i32 h : t.history) sum += h;
    i32 step = (i32)(sum / FRAME_HISTORY);
    gFrameStep = ClampStep((i64)((double)step * (double)gGameSpeed));
    return slept;
}

static i64 ReadClock()
{
    if (gFrameTimer.usePerfCounter) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return now.QuadPart;
    }
    return (i64)timeGetTime();
}

void app_InitFrameTimer()
{
    LARGE_INTEGER frequency;
    gFrameTimer.usePerfCounter = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    gFrameTimer.frequency = gFrameTimer.usePerfCounter ? frequency.QuadPart : 1000;
}

void app_MeasureFrame()
{
    FrameTimer& t = gFrameTimer;
    if (t.frequency <= 0) app_InitFrameTimer();
    i64 now = ReadClock();
    i64 elapsed;
    if (t.usePerfCounter) {
        i64 diff = now - t.previous;
        // in two parts, so that a large counter difference cannot overflow
        elapsed = diff / t.frequency * 1000 + diff % t.frequency * 1000 / t.frequency;
    } else {
        elapsed = (i64)(u32)((u32)now - (u32)t.previous);   // timeGetTime wraps after 49 days
    }
    t.previous = now;
    app_StepFrameTimer(elapsed);
    if (gRecState != rst_IDLE) gFrameStep = REC_FRAME_STEP;   // recorded input replays at a fixed step
}

void app_ResetFrameTimer()
{
    app_MeasureFrame();
    app_MeasureFrame();
    for (i32& h : gFrameTimer.history) h = ClampStep(gFrameTimer.raw);
    gFrameTimer.writeIndex = 0;
}

int app_GetRefreshRate() { return dx_GetRefreshRate(); }

void app_WaitVerticalBlank(u32 flags) { dx_WaitVerticalBlank((int)flags); }

void app_SaveRecordShot(const char* prefix)
{
    char name[SETTINGS_PATH_SIZE + 16];
    std::snprintf(name, sizeof name, "%s_%05u.TGA", prefix, gScreenshotNumber);
    dx_SaveScreenshot(name);
    gScreenshotNumber++;
}

// The mouse word, the pointer and the wheel.
static void UpdateMouse()
{
    if (sWasSteering && !(gSettingsWord & MOUSE_STEERING)) gMouseMoveCount = 0;
    sWasSteering = (gSettingsWord & MOUSE_STEERING) != 0;

    u16 held = gMouseButtons;
    u32 pressed = (u32)(held & ~sPrevMouseButtons);
    u32 released = (u32)(sPrevMouseButtons & ~held);
    if (gGameMode == mode_PLAY) pressed |= held & in_DIRECTIONS;   // walking with a button counts as held
    gPrevMouseInputWord = gMouseInputWord;
    gMouseInputWord = pressed | released << 16;
    sPrevMouseButtons = held;

    if (gGameMode == mode_PLAY && gHero) {
        int dx = gMousePos[0] - gHero->screen[0];
        int dy = gMousePos[1] - gHero->screen[1];
        if (dx > -sHeroRadius && dx < sHeroRadius && dy > -sHeroRadius && dy < sHeroRadius) {
            sHeroRadius = 40;
            gMouseInputWord &= ~in_DIRECTIONS;   // clicking on the hero does not walk
        } else {
            sHeroRadius = 24;
        }
    }

    if ((gSettingsWord & MOUSE_STEERING) && !(gSettingsWord & MOUSE_NO_POINTER) && gThumbnailCountdown == 0)
        gMouseSteerHeading = ren_DrawMousePointer(ren_FindModel("MOUSEPOINTER"), anm_FindSprite("FX_SHOCKWAVE_02"),
                                                  gMousePos[0], gMousePos[1]);

    if ((gSettingsWord & MOUSE_ON) && (gSettingsWord & MOUSE_WHEEL)) {
        i16 wheel = 0;
        dx_ReadMouse(0, nullptr, nullptr, &wheel);
        gMouseWheel += wheel;
    }
}

void app_PresentFrame()
{
    if (dx_ProcessMessages() == 0) {
        gQuitRequested = 1;
        app_MeasureFrame();
        return;
    }
    if (!gAppActive) {
        app_MeasureFrame();
        return;
    }

    AsianFont& f = gAsianFont;
    if (f.pageChanged) {
        if (gGlyphPage < (u32)TEXTURE_TABLE_SIZE) dx_LoadTexture(&gTextureTable[gGlyphPage]);
        f.pageChanged = 0;
    }
    for (auto& slot : f.cache)
        if (slot[1] != 0) slot[0] = slot[1] = 0;

    if (gSettingsWord & ~MOUSE_ON) UpdateMouse();

    dx_DrawList(&gDepthBuckets[DEPTH_BUCKET_COUNT - 1]);
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    dx_FlipScreen();
    app_MeasureFrame();
}
