// regions/tower/update.cpp — the tower's frame: the library's lightning strike, the mountain's quake,
// the ritual hall's fire, pillars, light blend and bomb tick, the laboratory's lasers and levers, the
// summit's view after the dragon, then the timed events.
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Once a frame twr_Update does the work of the current map, then flips the parity bit and runs the
// timed events whichever map it is. An effect runs while its timer or flag in gTowerFx is set, and
// the map's routine counts it down or clears it; laser states and story flags sit in gTowerState
// instead. The lasers need their order: twr_CheckLaserVisibility fills the near flags that
// twr_UpdateLasers reads straight after, and twr_PullLaserLever changes the states that the next
// laser pass hurts with and draws.
const TowerLaser kTowerLasers[TOWER_LASERS] = {
    { { 71680, 13440, 81920 }, { 67379, 13440, 81920 } },
    { { 71680, 13440, 88064 }, { 65331, 13440, 88064 } },
    { { 71680, 13440, 94208 }, { 67379, 13440, 94208 } },
    { { 81305, 13849, 88064 }, { 87040, 14259, 88064 } },
};
// Same end as the full beam, but it starts at x 84992, 1024 past the blocking crate, instead of at
// 81305.
const TowerLaser kTowerLaser4Blocked = { { 84992, 14259, 88064 }, { 87040, 14259, 88064 } };

constexpr i32 NEAR_DISTANCE = 20481;
constexpr i32 CRATE_BLOCKS_AT = 83968;   // laser 4's crate at this x cuts the beam short

// The limit itself is out: 20480 is near, 20481 is not.
static bool Near(const i32 p[3]) { return obj_GetDistance(p, gCameraFocus) < NEAR_DISTANCE; }

// --- map 4: the lightning strike and the Old One's colour -------------------------------------------

static void UpdateStrike()
{
    TowerEffects& fx = gTowerFx;
    if (fx.strikeTimer >= 1) {
        // The level holds at 1024 while the timer is 256 or more, then falls with it: 192 gives
        // 512, 128 gives 0, and below that it is negative. So the phases and amplitudes change
        // only at full strength, the shake and sparks stop at 512, the glows at 0, and the beams
        // are drawn to the end of the timer.
        const i32 level = (fx.strikeTimer * 8 < 2048 ? fx.strikeTimer * 8 : 2048) - 1024;
        if (level >= 1024)
            for (int i = 0; i < 3; i++) {
                fx.strikePhases[i] += u32(frm_Scale(fx.strikeVelocities[i]));
                fx.strikeAmplitudes[i] = (mth_Rand() >> 6) + 409;
            }
        // A copy, so that the beam drawing gets a point of its own and strikeTo stays as set; the
        // sparks and glows below use this copy.
        i32 point[3] = { fx.strikeTo[0], fx.strikeTo[1], fx.strikeTo[2] };
        twr_DrawStrikeBeams(fx.strikeFrom, fx.strikeTo, fx.strikeAmplitudes, fx.strikePhases, point, level);
        if (level > 512) {
            wth_ShakeScreen(level / 80, level / 80);
            twr_BurstSparkGlows(point, 2);
        }
        if (level > 0) {
            scrfx_DrawGlowAt(point, u32(level), level / 4, level / 4, level / 4, 1, 0);
            scrfx_DrawGlowAt(point, u32(level), level / 4, level / 16, level / 4, 24, 5);
        }
        fx.strikeTimer -= frm_Scale(8);
    }
    // The colour rises on every second frame and stays at full.
    if (fx.colourRamp == 1 && fx.frameParity == 0 && gTowerOldOneEnemy)
        for (u8& c : gTowerOldOneEnemy->colour) {
            // Summed in i32 and clamped before the cast, as a byte would wrap: 250 + 10 gives 255,
            // not 4.
            const i32 v = c + frm_Scale(10);
            c = u8(v > 255 ? 255 : v < 0 ? 0 : v);
        }
}

// --- map 13: the earthquake ---------------------------------------------------------------------

static void UpdateQuake()
{
    TowerEffects& fx = gTowerFx;
    if (fx.quakeTimer >= 1) {
        // The shake is 4 from 512 upwards and drops in whole steps: 300 gives 2, 127 gives 0, so
        // the last frames no longer shake.
        const i32 shake = (fx.quakeTimer < 512 ? fx.quakeTimer : 512) / 128;
        wth_ShakeScreen(shake, shake);
        fx.quakeTimer -= frm_Scale(32);
    }
    // Not an else: the frame that uses up the timer also stops the sound. Clearing the handle
    // keeps later idle frames from stopping the channel again.
    if (fx.quakeTimer < 1) {
        fx.quakeTimer = 0;
        if (fx.quakeSound) snd_StopChannel(fx.quakeSound);
        fx.quakeSound = nullptr;
    }
}

// --- map 5: the ritual hall ---------------------------------------------------------------------

static void BowlFire()
{
    const TowerEffects& fx = gTowerFx;
    const TriggerZone* z = fx.bowlFireZone;
    if (!z) return;
    Sprite* sprite = anm_FindSprite("PARTICLE_BIGFIRE");
    for (int n = 0; n < 2; n++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        // A random offset around the zone's middle: a roll of 16384 gives 0, a roll of 0 gives
        // -1024. The sum is taken in i64 so that two large bounds can't overflow.
        p->pos[0] = i32((i64(z->min[0]) + z->max[0]) / 2) + ((mth_Rand() - 16384) >> 4);
        p->pos[2] = i32((i64(z->min[2]) + z->max[2]) / 2) + ((mth_Rand() - 16384) >> 4);
        p->pos[1] = i32((i64(z->min[1]) + z->max[1]) / 2);
        // The zone's middle height is the starting value; the flame is then put at the height the
        // ground query leaves here.
        i32 ground = p->pos[1];
        obj_GetGroundAndWater(p->pos, &ground);
        p->pos[1] = ground;
        p->fadeSpeed = 16;
        p->fade = 256;
        p->sprite = sprite;
        for (int k = 0; k < 3; k++) p->colour[k] = fx.bowlFireColour[k];
        // Life is scaled by 480 / 1000 and has a floor: a roll of 0 gives 128 * 480 / 1000 + 120 =
        // 181.
        p->life = i16(((mth_Rand() >> 8) + 128) * 480 / 1000 + 120);
        p->size = i16((mth_Rand() >> 2) + 12288);
        p->vx = p->vz = 0;
        p->vy = i16((mth_Rand() >> 7) + 64);
    }
}

// BlendPresets hands the lights over as raw bytes, so the struct must stay at six bytes without
// padding.
static_assert(sizeof(PresetLight) == 6);

// Both light tables cleared; the first takes the two presets' lights by the blend's progress.
static void BlendPresets()
{
    TowerEffects& fx = gTowerFx;
    // With a preset missing, the tables, the progress and the blend flag all stay as they are.
    if (!fx.blendFrom || !fx.blendTo) return;
    gLightingFlags = fx.blendFrom->flags | fx.blendTo->flags;
    std::memset(gCellLightTables, 0, sizeof gCellLightTables);
    u16* table = &gCellLightTables[0][0][0];
    // Progress carries 8 fraction bits. The two weights add up to 4096: a progress of 262144 gives
    // 1024 for the new preset and 3072 for the old one.
    const int to = fx.blendProgress >> 8;
    lev_AddLightsToTable(table, reinterpret_cast<const u8*>(fx.blendFrom->lights), 4, 4096 - to);
    lev_AddLightsToTable(table, reinterpret_cast<const u8*>(fx.blendTo->lights), 4, to);
    fx.blendProgress += gFrameStep;
    // Dropping the flag ends the blend: UpdateRitualHall stops calling, and the tables keep what
    // was added this frame.
    if (fx.blendProgress >= TOWER_BLEND_END) {
        fx.blendProgress = TOWER_BLEND_END;
        fx.hallEffects &= ~twh_BLEND;
    }
}

static void UpdateRitualHall()
{
    TowerEffects& fx = gTowerFx;
    // The phases run on whether or not an effect is switched on.
    for (int i = 0; i < 3; i++) fx.wobblePhases[i] += u32(frm_Scale(fx.wobbleVelocities[i]));
    if (fx.hallEffects & twh_BOWLFIRE) BowlFire();
    if (fx.hallEffects & twh_PILLARS) twr_DrawRitualPillars(fx.pillarMask);
    if (fx.hallEffects & twh_BLEND) BlendPresets();
    if (gTowerState.storyFlags & twf_POLDER) {
        fx.bombTicks -= frm_Ticks();
        // The count restarts at 240 and any overshoot is dropped. The ticking lasts until
        // FinishBeamAreas clears twf_POLDER.
        if (fx.bombTicks < 1) {
            snd_PlaySound(snd_FindSound("BOMBTICK"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
            fx.bombTicks = 240;
        }
    }
}

// --- map 6: the lasers ----------------------------------------------------------------------------

void twr_CheckLaserVisibility()
{
    TowerEffects& fx = gTowerFx;
    for (int i = 0; i < TOWER_LASERS; i++) {
        // The start has two flags because the beam and the start's glow are switched separately:
        // [0] lets the beam be drawn, [1] the glow.
        fx.startNear[i][0] = fx.startNear[i][1] = Near(kTowerLasers[i].start);
        fx.endNear[i] = Near(kTowerLasers[i].end);
    }
}

// A beam takes one point past the pain blink, then the hero's own hit follows; a hero it has
// brought to 0 dies, even while he still blinks from the last one.
static void LaserHit()
{
    GameObject* hero = gHeroObject;
    if (!hero) return;
    // The test keeps the points from going below 0. At 0 the blink is cleared before hero_TakeHit,
    // so the order of these steps matters.
    if (hero->hitPoints > 0) hero->hitPoints--;
    snd_PlaySound(snd_FindSound("ELECTRIC"), -1, -1, -1, sndf_3D, hero->pos, nullptr);
    if (hero->hitPoints == 0) hero->blinkTimer = 0;
    hero_TakeHit(nullptr);
}

static void HurtIn(int digit)
{
    char zone[] = "_LASER1";
    // Index 6 is the digit in "_LASER1", so the number must be a single digit.
    zone[6] = char('0' + digit);
    if (gHeroObject && trg_IsObjectInZone(zone, gHeroObject)) LaserHit();
}

static void Glows(const i32 at[3], int s)
{
    // Meant for states 1 and 2 only: state 1 gives green 0 and blue 128, state 2 green 128 and
    // blue 0.
    const int g = 128 * (s - 1), b = 128 - 128 * (s - 1);
    scrfx_DrawGlowAt(at, 256, 16, g, b, 1, 0);
    scrfx_DrawGlowAt(at, 384, 16, g, b, 24, 5);
}

void twr_UpdateLasers()
{
    const TowerEffects& fx = gTowerFx;
    TowerShieldArea* shield = twr_Shield(twr_LabShield());
    for (int i = 0; i < TOWER_LASERS; i++) {
        int s = gTowerState.laserStates[i];
        bool blocked = false;
        // A draggable object in laser 4's zone either shortens the beam, if the crate stands
        // exactly at the blocking x, or puts it out for this frame. Only the local s changes, so
        // the stored state returns once the zone is free.
        if (i == 3 && s > 0 && trg_CountObjectsInZone("_LASER4", otm_DRAGGABLE) > 0) {
            const GameObject* crate = scr_FindTypedObject("KISTE2 (DRAG)", otm_DRAGGABLE);
            if (crate && crate->pos[0] == CRATE_BLOCKS_AT)
                blocked = true;
            else
                s = 0;
        }
        if (s >= 1) {
            HurtIn(i + 1);
            // Zone 5 is a second hurt zone of laser 4, left out while the crate blocks the beam;
            // zone 4 still hurts then.
            if (i == 3 && !blocked) HurtIn(5);
        }
        // Written before the skip below, so that a laser that is off also reports 0. A blocked
        // beam feeds the shield nothing although it is still drawn.
        if (shield) shield->generators[i] = u8(blocked ? 0 : s);
        if (s < 1) continue;
        const TowerLaser& l = blocked ? kTowerLaser4Blocked : kTowerLasers[i];
        Sprite* sprite = gTowerBeamSprites[s == 1 ? 1 : 2];
        if (fx.startNear[i][0])
            fx_DrawBeam(l.end, l.start, sprite, 1024, 0, 0, 0, 0, 0, 0, bmf_FLAT, nullptr, gWorldClock * 4, 16, 0);
        if (fx.endNear[i]) Glows(l.end, s);
        if (fx.startNear[i][1]) Glows(l.start, s);
    }
}

void twr_PullLaserLever(int laser)
{
    if (laser < 0 || laser > 2) return;
    TowerState& st = gTowerState;
    // Each pull steps 0 to 2, 2 to 1 and 1 to 0, for the lever's own laser and for the fourth
    // alike. With states 1 and 0, a pull leaves 0 and 2.
    for (u8* s : { &st.laserStates[laser], &st.laserStates[3] }) *s = *s == 0 ? 2 : u8(*s - 1);
    // Only the lever's own generator is set at once; the fourth follows in the next
    // twr_UpdateLasers, which also has to judge the crate.
    if (GameObject* shield = twr_LabShield()) twr_Shield(shield)->generators[laser] = st.laserStates[laser];
    char name[] = "GENLEVER1";
    name[8] = char('1' + laser);
    obj_OpenAllByName(name);
    obj_CloseAllByName(name);
}

// --- map 17: the view sinks back after the dragon -------------------------------------------------

static void SinkTheView()
{
    TowerEffects& fx = gTowerFx;
    if (fx.cameraLift > 0) fx.cameraLift -= frm_Scale(16);
    // The step ends at 0: a lift landing on 0 exactly, or already there, gives the camera back.
    if (fx.cameraLift > 0) {
        // Lift is used as an angle, so height and zoom ease along a sine: a sine of 4096 gives
        // 6275 and 3064, a sine of 0 gives 0 and 4095.
        const i32 sin = ang_Sin(fx.cameraLift);
        cam_BeginFreeCutScene(i32((i64(sin) * 6275) >> 12));
        cam_ZoomTo(4095 - i32((i64(sin) * 1031) >> 12), -1, 1);
        return;
    }
    fx.cameraLift = 0;
    cam_EndCutScene();
    cam_EndCutScene();
    // Without this, twr_Update would come back here each frame and end the cut scene again.
    gTowerState.storyFlags &= ~twf_DRAGONSLAIN;
}

void twr_Update()
{
    switch (gMapNumber) {
    case 4: UpdateStrike(); break;
    case 13: UpdateQuake(); break;
    case 5: UpdateRitualHall(); break;
    case 6:
        twr_CheckLaserVisibility();
        twr_UpdateLasers();
        break;
    case 17:
        if (gTowerState.storyFlags & twf_DRAGONSLAIN) SinkTheView();
        break;
    default: break;
    }
    // Flipped after the map's work, so UpdateStrike sees one value for the whole frame.
    gTowerFx.frameParity ^= 1;
    twr_RunTimedEvents();
    // twr_AnswerSaveHint sets savePending together with the load/save mode; once that mode is
    // left, saving is closed again.
    if (gMapNumber == 17 && gTowerFx.savePending && !(gGameMode & mode_LOADSAVE)) {
        app_SetSaveAllowed(0);
        gTowerFx.savePending = 0;
    }
}
