// regions/tower/mentor.cpp — the two early scenes of the tower: the mentor greets the hero in the first
// corridor and leads him through "CONFIDOOR1"; in the library the Old One shows himself on the balcony,
// strikes his double with lightning and walks off. The strike's ribbons, sparks and dust.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/verbs.h"

// Plays two scripted scenes as step routines and supplies the effects of the lightning strike.
// Each step does its part and then names the next one, either through a timer or as the step to
// run after a conversation, so a step that schedules nothing ends its chain. Walks return their
// length in milliseconds, which times the following step and any side step during the walk. Strike
// leaves the bolt's ends, phases and timer in gTowerFx, while the dust is emitted directly from
// the balcony steps. Walks and beam drawing go through the gTowerCalls table, so replacing an
// entry redirects its callers here.
TowerCalls gTowerCalls = { cam_WalkObject, cam_WalkObjectNoStop, fx_DrawBeam, scrfx_DrawGlowAt };

static const char* const HERO = nullptr;
static const char* const MENTOR = "TW_OLDONE";
static const char* const OLDONE = "OLDONE";
static const char* const ENEMY = "OLDONE_ENEMY";

constexpr int TURN_FRAMES = 37;
constexpr i32 STRIKE_WIDTH = 716;
constexpr i32 STRIKE_HEIGHT = 20480;
constexpr i32 STRIKE_TIMER = 512;

// Negative delays become 0, so a computed walk time can be passed on unchecked.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

// The speaker marked while his line is up.
static void Speak(const char* speaker, const char* key, StepRoutine routine, int next)
{
    // The mark outlasts the line: the step that follows has to call cam_ClearMarks, or mark
    // someone else.
    cam_MarkObject(speaker);
    scr_QueueConversation(key, routine, next);
}

static void Walk(const char* name, i32 x, i32 y, i32 z, int speed, bool stop, StepRoutine routine, int turn, int next)
{
    // The side step, if turn is not negative, comes a quarter of the way through and the next step
    // at the end. A walk of 4000 ms runs turn at 1000 and next at 4000.
    const i32 to[3] = { x, y, z };
    const int d = stop ? gTowerCalls.walk(name, to, speed) : gTowerCalls.walkNoStop(name, to, speed);
    if (turn >= 0) After(routine, turn, d / 4);
    After(routine, next, d);
}

// --- the strike ----------------------------------------------------------------------------------

void twr_DrawStrikeBeams(const i32 from[3], const i32 to[3], const i32 amplitudes[3], const u32 phases[3], i32 point[3],
                         int level)
{
    // Three ribbons share the same ends and sprite but have their own phase and amplitude, so they
    // weave apart. The pair 500/900 is mirrored as 900/500 on the third, with 700/700 between
    // them, and only the third is handed point.
    Sprite* sprite = gTowerBeamSprites[0];
    const u32 l = u32(level);
    gTowerCalls.drawBeam(from, to, sprite, STRIKE_WIDTH, phases[0], amplitudes[0], 500, phases[0], amplitudes[0], 900,
                         2, nullptr, l, 64, 0);
    gTowerCalls.drawBeam(from, to, sprite, STRIKE_WIDTH, phases[1], amplitudes[1], 700, phases[1], amplitudes[1], 700,
                         2, nullptr, l, 64, 0);
    gTowerCalls.drawBeam(from, to, sprite, STRIKE_WIDTH, phases[2], amplitudes[2], 900, phases[2], amplitudes[2], 500,
                         3, point, l, 64, 0);
}

void twr_BurstSparkGlows(const i32 point[3], int count)
{
    for (int n = 0; n < count; n++) {
        const u16 size = u16((mth_Rand() & 63) + 32);
        const u16 gravity = u16((mth_Rand() & 31) + 32);
        Glow* g = glw_Create(point, size, gravity, 0);
        // A glow that could not be created is skipped and the loop goes on, unlike the dust below,
        // which gives up at the first failure.
        if (!g) continue;
        // Sideways speed runs from -256 to 255, while the upward part is 0 to 511, so no spark
        // starts out downward.
        g->velocity[0] = i16((mth_Rand() & 511) - 256);
        g->velocity[1] = i16(mth_Rand() & 511);
        g->velocity[2] = i16((mth_Rand() & 511) - 256);
        g->life = i16((mth_Rand() & 2047) + 1024);
        g->lifeRate = i16((mth_Rand() & 63) + 24);
        g->colour[0] = 128, g->colour[1] = 64, g->colour[2] = 255;
    }
}

void twr_EmitStrikeDust(const i32 point[3], int ms, int count, int outward)
{
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    for (int n = 0; n < count; n++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        // The | 1 makes the first component odd and therefore never 0, so the vector to normalize
        // always has a length.
        const i32 raw[3] = { (mth_Rand() - 16384) | 1, mth_Rand() - 16384, mth_Rand() - 16384 };
        i32 d[3];
        gm_NormalizeVector(raw, d);
        if (outward) {
            p->vx = i16(d[0] / 32), p->vy = i16(d[1] / 32), p->vz = i16(d[2] / 32);
            for (int k = 0; k < 3; k++) p->pos[k] = point[k] + d[k] / 4;
            p->colour[0] = 32, p->colour[1] = 80, p->colour[2] = 128;
        } else {
            // From all round, twice as far up and down, so it gathers on the point.
            p->vx = i16(-d[0] / 32), p->vy = i16(-d[1] / 16), p->vz = i16(-d[2] / 32);
            // On every axis the offset is 32 times the reversed velocity: d against d/32, and 2d
            // against d/16. Apart from rounding, all three axes therefore close in on the point at
            // the same moment. Change a divisor and its offset must change with it.
            p->pos[0] = point[0] + d[0], p->pos[1] = point[1] + 2 * d[1], p->pos[2] = point[2] + d[2];
            p->colour[0] = 128, p->colour[1] = 32, p->colour[2] = 32;
        }
        p->fadeSpeed = 16;
        p->fade = 0;
        p->size = i16(mth_Rand() + 2000);
        // Milliseconds become 480ths of a second, so 1000 gives 480. The result must fit 16 bits,
        // which holds up to 68266 ms.
        p->life = i16(i64(ms) * 480 / 1000);
        p->sprite = sprite;
    }
}

// --- the mentor ----------------------------------------------------------------------------------

void twr_RunMentorMeeting(int step)
{
    // The main line runs from 0 to 18. Camera turns during a walk are side steps numbered 20 above
    // the step that starts the walk, so step 5 uses 25 and step 12 uses 32; they schedule nothing
    // themselves.
    const StepRoutine self = twr_RunMentorMeeting;
    switch (step) {
    case 0:
        gTowerState.oldOneStage = 1;
        cam_BeginCutScene();
        cam_MoveToObject(HERO, 0, 90, 75);
        After(self, 1, 1200);
        break;
    case 1: Speak(HERO, "AS1_QH1", self, 2); break;
    case 2:
        cam_ClearMarks();
        cam_MoveToObject(MENTOR, 180, 90, 75);
        After(self, 3, 3500);
        break;
    case 3:
        cam_MarkObject(MENTOR);
        cam_TurnObject(MENTOR, 45);
        After(self, 4, 600);
        break;
    case 4:
        cam_TurnObject(MENTOR, 315);
        scr_QueueConversation("AS1_MENTOR1", self, 5);
        break;
    case 5:
        cam_ClearMarks();
        cam_ChaseObject(MENTOR);
        Walk(MENTOR, 33792, 7168, 71680, 80, true, self, 25, 6);
        break;
    case 6: Walk(MENTOR, 33792, 7168, 64000, 80, true, self, 26, 7); break;
    case 7:
        cam_StopObject(MENTOR);
        Speak(MENTOR, "AS1_MENTOR2", self, 8);
        break;
    case 8:
        cam_ClearMarks();
        // This leg and the next use walkNoStop, each handing over to the following one when its
        // time is up; the third uses walk, and step 11 then stops him explicitly.
        Walk(MENTOR, 44032, 7168, 64000, 115, false, self, 28, 9);
        break;
    case 9: Walk(MENTOR, 44032, 7168, 59392, 115, false, self, 29, 10); break;
    case 10: Walk(MENTOR, 45056, 7168, 59392, 115, true, self, 30, 11); break;
    case 11:
        cam_StopObject(MENTOR);
        cam_TurnObject(MENTOR, 90);
        After(self, 12, 500);
        break;
    case 12:
        // The door is toggled, not set, so this call and the one in step 14 belong together: one
        // before he walks through, one after he has passed. Dropping either would leave the door
        // in the opposite state.
        obj_ToggleByName("CONFIDOOR1");
        Walk(MENTOR, 56320, 7168, 59392, 115, true, self, 32, 13);
        break;
    case 13:
        cam_StopObject(MENTOR);
        cam_TurnObject(MENTOR, 270);
        After(self, 14, 500);
        break;
    case 14:
        obj_ToggleByName("CONFIDOOR1");
        After(self, 15, 1200);
        break;
    case 15:
        cam_MoveToObject(MENTOR, 130, 90, 75);
        // The -1 means no camera turn, as the camera was placed just before.
        Walk(MENTOR, 56320, 7168, 73728, 115, false, self, -1, 16);
        break;
    case 16:
        cam_MoveToObject(HERO, 0, 90, 75);
        After(self, 17, 2500);
        break;
    case 17: Speak(HERO, "AS1_QH3", self, 18); break;
    case 18:
        cam_ClearMarks();
        scr_HideObjects(MENTOR);
        cam_EndCutScene();
        break;
    // The camera turns along with him while he walks.
    case 25: cam_TurnTo(225, TURN_FRAMES); break;
    case 26: cam_TurnTo(270, TURN_FRAMES); break;
    case 28: cam_TurnTo(315, TURN_FRAMES); break;
    case 29: cam_TurnTo(0, TURN_FRAMES); break;
    case 30: cam_TurnTo(315, TURN_FRAMES); break;
    case 32: cam_TurnTo(130, TURN_FRAMES); break;
    default: break;
    }
}

// --- the balcony ---------------------------------------------------------------------------------

// Where the dust gathers and bursts: the double's place, up by 3072 and over by 512.
static bool DustPoint(i32 at[3])
{
    // Without the double the result is false and at stays unset, so callers must test it before
    // emitting dust.
    const GameObject* e = obj_FindByName(ENEMY, 0);
    if (!e) return false;
    at[0] = e->pos[0] + 512, at[1] = e->pos[1] + 3072, at[2] = e->pos[2];
    return true;
}

static void Strike()
{
    TowerEffects& fx = gTowerFx;
    GameObject* e = obj_FindByName(ENEMY, 0);
    if (!e) return;
    // Both ends start at the double's position and the upper one is then raised by 20480, so the
    // bolt comes straight down on him. If he is missing, nothing is changed and there is neither
    // sound nor flash.
    for (int k = 0; k < 3; k++) fx.strikeTo[k] = fx.strikeFrom[k] = e->pos[k];
    fx.strikeFrom[1] += STRIKE_HEIGHT;
    fx.strikePhases[0] = 0, fx.strikePhases[1] = 20, fx.strikePhases[2] = 32;
    fx.strikeTimer = STRIKE_TIMER;
    snd_PlaySound(snd_FindSound("LIGHTNING"), -1, -1, -1, sndf_3D, e->pos, nullptr);
    wth_SetFlash(4096);
}

void twr_RunOldOneBalcony(int step)
{
    const StepRoutine self = twr_RunOldOneBalcony;
    i32 at[3];
    switch (step) {
    case 0:
        gTowerState.oldOneStage = 2;
        cam_BeginCutScene();
        cam_MoveToObject(HERO, 0, 90, 75);
        Speak(HERO, "AS2_QH1", self, 1);
        break;
    case 1: After(self, 2, 100); break;
    case 2: {
        cam_ClearMarks();
        scr_ShowObjects(OLDONE);
        scr_ShowObjects(ENEMY);
        const i32 view[3] = { 90112, 22528, 62464 };
        cam_MoveTo(view, 90, 90, 75);
        After(self, 3, 3000);
        break;
    }
    case 3: Walk(OLDONE, 91648, 22528, 62464, 80, false, self, -1, 4); break;
    case 4: {
        const i32 view[3] = { 90112, 22528, 72704 };
        cam_MoveTo(view, 90, 90, 75);
        const i32 to[3] = { 91648, 22528, 66560 };
        const int d = gTowerCalls.walkNoStop(OLDONE, to, 80);
        After(self, 5, d);
        // The gathering dust starts a sixteenth before the walk ends: for 3200 ms, step 24 comes
        // at 3000 and step 5 at 3200.
        After(self, 24, d - d / 16);
        break;
    }
    case 5:
        gTowerFx.colourRamp = 1;
        if (GameObject* e = obj_FindByName(ENEMY, 0))
            snd_PlaySound(snd_FindSound("TELEPORT"), -1, -1, -1, sndf_3D, e->pos, nullptr);
        cam_StopObject(OLDONE);
        After(self, 6, 1000);
        break;
    case 6:
        // The ramp was on for the 1000 ms since step 5; it is switched off here before the double
        // gets his fixed colour and blend.
        gTowerFx.colourRamp = 0;
        if (GameObject* e = obj_FindByName(ENEMY, 0)) {
            e->colour[0] = e->colour[1] = e->colour[2] = 150;
            e->blend = 1;
        }
        Speak(OLDONE, "AS2_MENTOR1", self, 7);
        break;
    case 7:
        cam_ClearMarks();
        Strike();
        // The outward dust comes 800 ms after the strike, 400 ms before step 8 hides the double,
        // whose position it is placed by.
        After(self, 27, 800);
        After(self, 8, 1200);
        break;
    case 8:
        scr_HideObjects(ENEMY);
        After(self, 9, 1000);
        break;
    // Only a pause: with the delays of steps 7 and 8, the Old One walks on 1200 + 1000 + 1150 =
    // 3350 ms after the strike.
    case 9: After(self, 10, 1150); break;
    case 10: {
        const i32 to[3] = { 91648, 22528, 82944 };
        const int d = gTowerCalls.walkNoStop(OLDONE, to, 80);
        const i32 view[3] = { 90112, 22528, 82944 };
        cam_MoveTo(view, 90, 90, 75);
        After(self, 11, d);
        break;
    }
    case 11: {
        const i32 to[3] = { 76800, 21504, 82636 };
        // Half the walk time, so the camera returns to the hero while the Old One is still on his
        // way; he is hidden only when the scene ends.
        After(self, 12, gTowerCalls.walkNoStop(OLDONE, to, 80) / 2);
        break;
    }
    case 12:
        cam_MoveToObject(HERO, 0, 90, 75);
        After(self, 13, 1500);
        break;
    case 13: Speak(HERO, "AS2_QH2", self, 14); break;
    case 14:
        cam_ClearMarks();
        cam_MoveToHero(90, 75);
        After(self, 15, 500);
        break;
    case 24:
        if (DustPoint(at)) twr_EmitStrikeDust(at, 1000, 64, 0);
        break;
    case 27:
        if (DustPoint(at)) twr_EmitStrikeDust(at, 1000, 64, 1);
        break;
    default:
        // Any other step before 28 ends the scene as 15 does.
        if (step < 28) {
            scr_HideObjects(OLDONE);
            cam_EndCutScene();
        }
        break;
    }
}
