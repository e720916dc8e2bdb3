// shell/recorder.cpp — records the input word of every frame and replays it deterministically.
#include "shell/recorder.h"

#include <cstdio>
#include <cstring>

#include "compat/file.h"
#include "foundation/bytes.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "shell/frame.h"
#include "shell/mapchange.h"
#include "shell/settings.h"

static const char kRecordFile[] = "C:\\QUILHAVN.REC";

u32 gRecBuffer[REC_MAX_WORDS];
u32 gRecCount;
u32 gRecPosition;
u32 gRecState;
u32 gRecFlags;

// A replay that reached its end without rfl_SHOTS_AND_STOP starts again at the next step, so that
// word 0 always meets the freshly restarted map, as it did when the recording began.
static bool sLoopPending;

// The file as read is still what the buffer holds: writing it back could only drop the bytes that
// the read left out (a cut last word, words beyond the cap), so it is not rewritten.
static bool sFileUnchanged;

int rec_Stop()
{
    if (gRecState == rst_RECORDING) gRecCount = gRecPosition;
    gRecPosition = 0;
    gRecState = rst_IDLE;
    sLoopPending = false;
    return 0;
}

// Determinism needs the same start every time: the current map rebuilt (a plain request for the
// map that is shown would change nothing, so the change is forced) and the random sequence
// started again from its seed.
static void rec_Restart()
{
    app_RequestMapChange(-1, -1, -1, -1);
    gHeroGear.weapon = 1;
    gHeroGear.spell = 1;
    gHeroGear.tool = 1;
    hero_ResetCamera(0);
    mth_SeedRand();
    app_ForceMapChange();
}

void rec_Load()
{
    FILE* f = fopen(kRecordFile, "rb");
    if (!f) return;
    rec_Stop();
    std::memset(gRecBuffer, 0xFF, sizeof gRecBuffer);
    u8 word[4];
    u32 n = 0;
    while (n < REC_MAX_WORDS && std::fread(word, 1, 4, f) == 4) gRecBuffer[n++] = byt_Get32(word);
    std::fseek(f, 0, SEEK_END);
    long rest = std::ftell(f) - 4L * n;   // a cut last word or words beyond the cap
    fclose(f);
    gRecCount = n;
    sFileUnchanged = true;
    if (rest) std::printf("QUILHAVN.REC: ignored %ld bytes after %u whole words\n", rest, n);
}

void rec_Save()
{
    rec_Stop();
    if (gRecCount == 0 || sFileUnchanged) return;
    FILE* f = fopen(kRecordFile, "wb");
    if (!f) return;
    for (u32 i = 0; i < gRecCount; i++) {
        u32 w = gRecBuffer[i];
        u8 word[4] = { (u8)w, (u8)(w >> 8), (u8)(w >> 16), (u8)(w >> 24) };
        std::fwrite(word, 1, 4, f);
    }
    fclose(f);   // a failed write leaves the old file in place
}

void rec_StartRecording()
{
    rec_Stop();
    sFileUnchanged = false;
    gRecState = rst_RECORDING;
    rec_Restart();
}

void rec_StartReplay()
{
    rec_Stop();
    if (gRecCount == 0) return;
    gRecState = rst_REPLAYING;
    rec_Restart();
}

void rec_SetFlags(u32 flags) { gRecFlags = flags; }

u32 rec_Step(u32 input)
{
    if (gRecState == rst_RECORDING) {
        gFrameStep = REC_FRAME_STEP;
        gRecBuffer[gRecPosition++] = input;
        if (gRecPosition >= REC_MAX_WORDS) rec_Stop();
        return input;
    }
    if (gRecState != rst_REPLAYING) return input;

    if (sLoopPending) rec_StartReplay();
    gFrameStep = REC_FRAME_STEP;
    u32 word = gRecBuffer[gRecPosition];
    if (gRecPosition != 0 && (gRecFlags & rfl_SHOTS_AND_STOP)) app_SaveRecordShot(gRecordPath);
    gRecPosition++;
    if (gRecPosition >= gRecCount) {
        if (gRecFlags & rfl_SHOTS_AND_STOP)
            rec_Stop();
        else
            sLoopPending = true;
    }
    return word;
}
