// regions/ruins/laser.cpp — the orb temple's laser turret, which sweeps the room, swings to the
// hero in its view and strikes him, lighting its flash object (the first strike raises the energy
// wall of map 9); and the monoliths with their coloured glow that burst into sparks when solved.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "world/ai.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Drives the laser turret and the glowing monoliths, both keeping their state in the object's own
// class area, which the two accessors view as the fitting struct. Each frame the turret hums,
// sweeps or turns to the hero, stretches its beam to the first obstacle and, with the hero in
// clear view, strikes. A strike lights the flash object, and the first to do so shows the energy
// wall being raised. Monoliths get a glow colour when set up; drawing reads it each time, and the
// burst gives it to the sparks.
LaserArea* rui_Laser(GameObject* turret)
{
    static_assert(sizeof(LaserArea) <= sizeof turret->area.raw);
    return reinterpret_cast<LaserArea*>(turret->area.raw);
}

// The same bytes serve other classes in other ways, so the colours read through this mean
// something just for a stone that InitMonolith has filled.
MonolithArea* rui_Monolith(GameObject* stone)
{
    static_assert(sizeof(MonolithArea) <= sizeof stone->area.raw);
    return reinterpret_cast<MonolithArea*>(stone->area.raw);
}

// --- the laser ---------------------------------------------------------------------------------

constexpr i32 LASER_MUZZLE = 819;   // the eye and the beam sit this far ahead of the turret
constexpr i32 LASER_EYE_UP = 2048;
constexpr i32 LASER_REACH = 16384;
constexpr i32 HUM_FULL = 4096;
constexpr i32 FLASH_FULL = 4096;

// The point `distance` along heading from `from` (forward is +sin, -cos).
static void Along(const i32 from[3], int heading, i32 distance, i32 out[3])
{
    // A full turn is 4096 and the sine is scaled by 4096, hence the shift. Heading 1024, a quarter
    // turn, with distance 819 moves x by 819 and leaves z alone.
    out[0] = from[0] + i32((i64(ang_Sin(heading & 4095)) * distance) >> 12);
    out[1] = from[1];
    out[2] = from[2] - i32((i64(ang_Cos(heading & 4095)) * distance) >> 12);
}

void rui_InitLaser(GameObject* turret)
{
    turret->behave = rui_UpdateLaser;
    turret->flagsA &= ~(ofa_CUTSCENE | ofa_TERRAIN | ofa_CONTACTS);
    LaserArea& l = *rui_Laser(turret);
    // Cleared before anything is set, since the area's old bytes would otherwise pass for a beam
    // pointer or a firing flag.
    l = {};
    l.humTimer = HUM_FULL;
    GameObject* beam = obj_Create(okd_RIGID);
    if (beam) {
        beam->visual.rigid.model = i16(ren_FindModel("ORB_LASER1C"));
        beam->visual.rigid.envMap = anm_FindSprite("FX_CLAWSTRING");
        beam->flagsA = (beam->flagsA & ~(ofa_TERRAIN | ofa_CONTACTS)) | ofa_SEMI | ofa_LIGHTMODE;
        beam->blend = 1;
        beam->flagsB |= ofb_ENVMAP;
        beam->pos[0] = turret->pos[0], beam->pos[1] = turret->pos[1] - 2662, beam->pos[2] = turret->pos[2];
        beam->yaw = turret->yaw, beam->pitch = turret->pitch, beam->roll = turret->roll;
        // A fifth of the model's own scale, kept as the scale for each 4096 of beam length. From
        // 4096 it is 819, and a free reach of 16384 then gives 819 * 4 = 3276.
        l.beamScale = i32(u32(beam->scale[0]) * 2048u / 10240u);
    }
    // Null when no object could be made; the turret then still turns and strikes, and each use of
    // the beam tests for it.
    l.beam = beam;
}

// The flash object of the turret: its name and "_FLASH", or null when that name does not fit.
static GameObject* FlashOf(const GameObject* turret)
{
    if (!turret->name) return nullptr;
    char name[LASER_FLASH_NAME];
    const int n = std::snprintf(name, sizeof name, "%s_FLASH", turret->name);
    if (n < 0 || n >= int(sizeof name)) return nullptr;
    return obj_FindByName(name, 0);
}

// Draws the bolt on each firing frame, but goes on to the flash and the story just when the
// flash's counter has run out. A turret without a flash object therefore never raises the wall.
static void Strike(GameObject* turret, LaserArea& l, const i32 heroPoint[3])
{
    if (l.beam) {
        const i32 from[3] = { l.beam->pos[0], l.beam->pos[1] + 5120, l.beam->pos[2] };
        gRuinsCalls.drawBeam(from, heroPoint, anm_FindSprite("LIGHTNING_GREEN"), 204, 0, 0, 0, 0, 0, 0, 0, nullptr,
                             gWorldClock * 4, 255, 250);
    }
    GameObject* flash = FlashOf(turret);
    if (!flash) return;
    i32& counter = *reinterpret_cast<i32*>(flash->area.raw);
    if (counter > 0) return;
    counter = FLASH_FULL;
    RuinsState& s = gRuinsState;
    if (!(s.story & (rsb_WALL_UP | rsb_WALL_RAISED)))
        if (const TriggerZone* z = trg_FindZone("_WALL")) {
            const i32 centre[3] = { (z->min[0] + z->max[0]) / 2, (z->min[1] + z->max[1]) / 2,
                                    (z->min[2] + z->max[2]) / 2 };
            scr_ViewAction(centre, 30, 210, 1400, rui_RaiseWall, 1);
        }
    // Set even if no _WALL zone was found, so the view of the wall is tried just once.
    s.story |= rsb_WALL_UP | rsb_WALL_RAISED;
}

void rui_UpdateLaser(GameObject* turret)
{
    LaserArea& l = *rui_Laser(turret);
    // The firing flag still holds the last frame's result here: it makes the hum come round four
    // times as fast and stops the sweep below, and is then cleared and decided anew.
    l.humTimer -= frm_ScaleToZero(l.firing ? 400 : 100);
    if (l.humTimer < 1) {
        snd_PlaySound(snd_FindSound("BEAM"), 2048, -1, -1, sndf_3D, turret->pos, nullptr);
        l.humTimer = HUM_FULL;
    }
    if (!l.firing) {
        turret->yaw = u16((turret->yaw + frm_ScaleToZero(32)) & 4095);
        if (l.beam) l.beam->yaw = turret->yaw;
    }
    l.firing = 0;
    i32 eye[3];
    Along(turret->pos, turret->yaw + 1024, LASER_MUZZLE, eye);
    eye[1] += LASER_EYE_UP;
    i32 heroPoint[3] = {};
    GameObject* hero = gHeroObject;
    if (hero) {
        heroPoint[0] = hero->pos[0], heroPoint[1] = hero->pos[1] + LASER_EYE_UP, heroPoint[2] = hero->pos[2];
        const int found = obj_FindTargets(1, turret->pos, (turret->yaw + 1024) & 4095, 200, otm_HERO);
        // Measured as the free distance measures it, so a clear line is never a blocked one.
        const i32 v[3] = { heroPoint[0] - eye[0], heroPoint[1] - eye[1], heroPoint[2] - eye[2] };
        if (found > 0 && gTargetList[0].object == hero &&
            i64(gm_FastLength3D(v)) <= ai_GetFreeDistance(eye, heroPoint)) {
            // The turret looks a quarter turn ahead of its yaw, so 1024 is taken off the wanted
            // heading. Heading 1000 gives yaw 4072, and 4072 + 1024 wraps back to 1000.
            obj_TurnTowards(turret, (ai_GetHeading(turret->pos, heroPoint) - 1024) & 4095, 16);
            if (l.beam) l.beam->yaw = turret->yaw;
            l.firing = 1;
        }
    }
    if (l.beam) {
        i32 far[3];
        Along(eye, turret->yaw + 1024, LASER_REACH, far);
        const i64 scale = i64(l.beamScale) * ai_GetFreeDistance(eye, far) / 4096;
        // Held within 16 bits, as a larger value would wrap round to a short beam.
        l.beam->scale[0] = u16(scale < 0 ? 0 : scale > 0xFFFF ? 0xFFFF : scale);
        i32 at[3];
        // Worked out again because the turret may have turned since the eye was placed. The height
        // stays as rui_InitLaser set it.
        Along(turret->pos, turret->yaw + 1024, LASER_MUZZLE, at);
        l.beam->pos[0] = at[0], l.beam->pos[2] = at[2];
    }
    // Comes after the beam has been moved, since the bolt starts from the beam's position.
    if (l.firing) Strike(turret, l, heroPoint);
    if (l.beam) {
        // The mask 0x5F lets through 0 to 31 or 64 to 95, so red flickers between 150 to 181 and
        // 214 to 245.
        l.beam->colour[0] = u8(150 + (mth_Rand() & 0x5F));
        l.beam->colour[1] = 60;
        l.beam->colour[2] = u8(100 + mth_Rand() % 128);
    }
}

// --- the monoliths -----------------------------------------------------------------------------

static void InitMonolith(GameObject* stone, i32 r, i32 g, i32 b)
{
    stone->draw = rui_DrawMonolithGlow;
    stone->flagsA = (stone->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_SEMI | ofa_LIGHTMODE;
    stone->colour[0] = stone->colour[1] = stone->colour[2] = 200;
    MonolithArea& m = *rui_Monolith(stone);
    m.glow[0] = r, m.glow[1] = g, m.glow[2] = b;
}

void rui_InitMonolithB(GameObject* stone) { InitMonolith(stone, 100, 20, 20); }
void rui_InitMonolithC(GameObject* stone) { InitMonolith(stone, 20, 20, 100); }
void rui_InitMonolithD(GameObject* stone) { InitMonolith(stone, 20, 100, 20); }
void rui_InitMonolithE(GameObject* stone) { InitMonolith(stone, 80, 80, 20); }
void rui_InitMonolithF(GameObject* stone) { InitMonolith(stone, 80, 80, 80); }
void rui_InitMonolithG(GameObject* stone) { InitMonolith(stone, 50, 50, 50); }

// Shared by the glow and the burst, so that the sparks start where the glow was. The offset
// follows the world's axes, not the stone's yaw.
static void GlowPoint(const GameObject* stone, i32 out[3])
{
    out[0] = stone->pos[0] - 1024, out[1] = stone->pos[1] + 2457, out[2] = stone->pos[2] - 204;
}

void rui_DrawMonolithGlow(GameObject* stone)
{
    const MonolithArea& m = *rui_Monolith(stone);
    i32 at[3];
    GlowPoint(stone, at);
    gRuinsCalls.drawGlow(at, u32(400 + mth_Rand() % 128), m.glow[0], m.glow[1], m.glow[2], 1, 2);
}

constexpr int BURST_SPARKS = 16;

void rui_BurstMonolith(const char* name)
{
    GameObject* stone = name ? obj_FindByName(name, 0) : nullptr;
    if (!stone) return;
    // Hidden but not removed, so its colours can still be read below.
    stone->flagsA |= ofa_HIDDEN;
    const MonolithArea& m = *rui_Monolith(stone);
    i32 at[3];
    GlowPoint(stone, at);
    for (int i = 0; i < BURST_SPARKS; i++) {
        Glow* g = glw_Create(at, 80, 20, 0);
        // With no spark to be had the burst just stays smaller; the stone is hidden all the same.
        if (!g) break;
        g->velocity[0] = i16(mth_Rand() % 256 - 128);
        g->velocity[1] = i16(50 + mth_Rand() % 256);
        g->velocity[2] = i16(-150 - mth_Rand() % 512);
        g->life = i16(2024 + mth_Rand() % 2048);
        g->lifeRate = i16(16 + mth_Rand() % 64);
        for (int k = 0; k < 3; k++) g->colour[k] = u8(m.glow[k]);
        g->blend = 1;
    }
}
