// regions/volcano/update.cpp — the volcano's standing rules, run once a frame by map.
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/screenfx.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "ui/hud.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs the volcano's per-frame rules by map number. A rule that starts a scene watches for its
// condition, changes the flag that guards it and hands the longer part to a timer, so a condition
// that stays true does not start the scene again a frame later. In the monolith hall the work is
// largely drawing, repeated frame by frame from the saved progress. A reset there is a fade spread
// over many frames, and the progress is cleared at its end.
VolcanoFrame gVolcanoFrame;
VolcanoCalls gVolcanoCalls = { scrfx_DrawGlowAt };

// The rows stand in touching order: a monolithProgress of 3 lights rows 0 to 2, and wrongMonolith
// is a row number as well.
const i32 kVolcanoMonoliths[VOLCANO_MONOLITHS][3] = {
    { 210862, 16179, 125030 }, { 227328, 16179, 124846 }, { 233492, 16179, 100433 }, { 210964, 16179, 104407 },
    { 233492, 16179, 118763 }, { 210984, 16179, 94248 },  { 227430, 16179, 94248 },  { 233492, 16179, 124948 },
    { 217047, 16179, 124948 }, { 217047, 16179, 94208 },  { 233492, 16179, 94208 },  { 211025, 16179, 114688 },
};

static const i32 kMagnetField[3] = { 87982, 0, 174100 };
static const i32 kResetPoints[2][3] = { { 243752, 16179, 116756 }, { 243752, 16179, 102318 } };

constexpr i32 MAGNET_REACH = 4500;
constexpr u32 tmk_PALAVER_CRATE = 0x20004;
constexpr i32 RESET_FADE_END = 440;
constexpr u32 MONOLITH_GLOW_FLAGS = 9;
constexpr int MONOLITH_GLOW_STYLE = 4;

bool vlc_IsInMapWindow(const i32 point[3]) { return obj_InTerrainWindow(point); }

static void UpdateVillage()
{
    VolcanoState& s = gVolcanoState;
    // The count is read as signed, so a byte of 128 or more is negative and fails the test. The
    // opening waits until no conversation is running, and jailOpened keeps it from happening
    // twice.
    if (i8(s.rulesReadCount) >= 5 && s.prayerState == 2 && !s.jailOpened && !(gGameMode & mode_CONVERSATION)) {
        trg_MarkZoneDone("W_JAILDOOR");
        s.jailOpened = 1;
        tim_Add(vlc_WaitJailRelease, 1000, 0);
    }
    // The search for the crate comes last, so it runs just while the flag is clear and the hero is
    // within 4500 of the field. The flag then keeps the zone from being reset again a frame later.
    if (!s.magnetFieldArmed && gHeroObject && obj_GetDistance(gHeroObject->pos, kMagnetField) < MAGNET_REACH &&
        !scr_FindTypedObject("PALAVERKISTE", tmk_PALAVER_CRATE)) {
        s.magnetFieldArmed = 1;
        trg_ResetZone("E_MAGNETFELD");
    }
    vlc_RunStompRule();
}

static void UpdateRiddleDungeon()
{
    VolcanoState& s = gVolcanoState;
    // The flag is tested first, so the room is not examined once the run has started.
    if (s.riddleRunArmed && vlc_IsRiddleRoomFilled()) {
        s.riddleRunArmed = 0;
        trg_MarkZoneDone("W_RIDDLESTART");
        cam_BeginCutScene();
        tim_Add(vlc_RunRiddlePlatform, 700, 10);
    }
    if (gCrystalTaken) {
        gCrystalTaken = 0;
        cam_BeginCutScene();
        // Set after the cut scene has begun, so that this value is the one that stands.
        gCutSceneBars = 0;
        tim_Add(vlc_RunVision, 500, 1);
    }
}

static void UpdateWyrmDungeon()
{
    // Saving is withdrawn once the load/save menu has closed, not while it is still open.
    if (gVolcanoFrame.saveMenuPending && !(gGameMode & mode_LOADSAVE)) {
        app_SetSaveAllowed(0);
        gVolcanoFrame.saveMenuPending = 0;
    }
}

static void UpdateSwitchPlatform()
{
    VolcanoFrame& f = gVolcanoFrame;
    // Searched for until found and then kept; vlc_EnterMap forgets it when a map is entered.
    if (!f.platform4) f.platform4 = obj_FindByName("PLATFORM4", 0);
    if (!gVolcanoState.switchPlatformState || !f.platform4) return;
    const u8 stop = u8(f.platform4->area.platform.fromPoint);
    // Waits for the change from 255 to 0 between two frames; a fromPoint of -1 reads as 255 in the
    // byte. The stop is stored below even on the frame that ends the ride, so 255 has to be seen
    // again before another ride can end here.
    if (f.platform4LastStop == 255 && stop == 0) {
        gVolcanoState.switchPlatformState = 0;
        obj_StopPlatformByName("PLATFORM4");
        obj_ToggleAllByName("VUL SCHALTER1");
    }
    f.platform4LastStop = stop;
}

static void MonolithGlow(const i32 point[3], i32 size, int r, int g, int b)
{
    gVolcanoCalls.drawGlow(point, u32(size), r, g, b, MONOLITH_GLOW_FLAGS, MONOLITH_GLOW_STYLE);
}

// A saved progress byte may hold anything: the glows stop at the twelfth monolith.
static int Touched() { return gVolcanoState.monolithProgress > VOLCANO_MONOLITHS ? VOLCANO_MONOLITHS : gVolcanoState.monolithProgress; }

static void FadeReset()
{
    VolcanoFrame& f = gVolcanoFrame;
    // The fade is 0 on the first call of a reset, which is when the hums are stopped and their
    // channels forgotten.
    if (f.resetFade == 0)
        for (SoundChannel*& hum : f.crystalHum) {
            if (hum) snd_StopChannel(hum);
            hum = nullptr;
        }
    for (i32& light : f.crystalLight) light -= 20;
    vlc_UpdateCrystalLights(255);
    // The caller lets the fade come here at 440 at most, so the size shrinks from 500 to no less
    // than 60.
    for (int i = 0; i < Touched(); i++) MonolithGlow(kVolcanoMonoliths[i], 500 - f.resetFade, 127, 32, 255);
    f.resetFade += frm_Scale(5);
    // Paces the sparks. With a scaled step of 80 the tick goes 0, 80, 160, so from the third call
    // on they come at every second one.
    if (f.resetTick >= 100) {
        vlc_EmitResetSparks();
        f.resetTick = 0;
    }
    f.resetTick += frm_Scale(80);
    if (vlc_IsInMapWindow(kResetPoints[0]) && vlc_IsInMapWindow(kResetPoints[1]))
        for (const auto& p : kResetPoints) gVolcanoCalls.drawGlow(p, 300, 16, 112, 16, 1, 0);
}

static void UpdateMonolithHall()
{
    VolcanoState& s = gVolcanoState;
    VolcanoFrame& f = gVolcanoFrame;
    if (f.monolithResetRequested) {
        // With a scaled step of 5 the fade is drawn at 0, 5 and so on up to 440, which makes 89
        // calls; the next frame finds 445 and ends the reset.
        if (f.resetFade > RESET_FADE_END) {
            f.monolithResetRequested = 0;
            f.resetFade = 0;
            // Cleared at the end and not when the reset is requested, because the fading glows are
            // still drawn from these two values.
            s.wrongMonolith = s.monolithProgress = 0;
            for (i32& light : f.crystalLight) light = 0;
            vlc_UpdateCrystalLights(254);
        } else {
            FadeReset();
        }
    } else {
        // Neighbouring rows are 300 apart in phase, so the pulse travels along the monoliths
        // instead of beating in step: row 2 runs 600 ahead of row 0.
        for (int i = 0; i < Touched(); i++)
            if (vlc_IsInMapWindow(kVolcanoMonoliths[i]))
                MonolithGlow(kVolcanoMonoliths[i], 400 + ang_Sin(300 * i + f.glowPhase) / 40, 127, 32, 255);
        f.glowPhase += frm_Scale(60);
    }
    // The monolith touched out of order glows red until a reset; a saved index past the last is none.
    if (s.wrongMonolith && s.wrongMonolith < VOLCANO_MONOLITHS) {
        const i32* point = kVolcanoMonoliths[s.wrongMonolith];
        // The multiplication and shift divide the sine by about 43, in 64 bits because the product
        // outgrows 32. The shift rounds down: a sine of 430 gives 10 and a size of 310, while -430
        // gives -11 and a size of 289.
        if (vlc_IsInMapWindow(point))
            MonolithGlow(point, 300 + i32((i64(ang_Sin(2 * f.glowPhase)) * 799063683) >> 35), 255, 32, 127);
        // The phase moves here as well, so the red pulse keeps going during a reset, when the step
        // above is skipped.
        f.glowPhase += frm_Scale(60);
    }
    if (f.beamLoopOn) vlc_RunMonolithBeams();
    if (s.guardianStage >= 1) vlc_DrawGuardianEyes();
    if (s.guardianStage == 4) vlc_RunGuardianPowerUp();
}

void vlc_Update()
{
    switch (gMapNumber) {
    case 1: UpdateVillage(); break;
    case 3: UpdateRiddleDungeon(); break;
    case 4: UpdateWyrmDungeon(); break;
    case 6: UpdateSwitchPlatform(); break;
    case 8: UpdateMonolithHall(); break;
    default: break;
    }
}
