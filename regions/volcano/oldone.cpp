// regions/volcano/oldone.cpp — the second outer volcano: Talis and Arkan meet the hero, then the Old
// One comes forth in his flash, raises a green shield over the place, pulls Talis to him with a beam
// and vanishes with her.
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/verbs.h"

// Plays two cut scenes and animates the effects of the second. The scene functions advance by step
// number through timers and conversations, while the shield, the beam and the flash are driven by
// hooks on their objects and keep their own state. The scene and the effects meet in
// gVolcanoScene, which holds the shield, with its serial, and the one flash level. Objects may
// vanish between steps, so figures are looked up again by name and kept records are checked by
// serial before use. A removed shield first shrinks, then goes.
VolcanoScene gVolcanoScene;

static const char* const HERO = nullptr;
static const char* const TALIS = "TALIS";
static const char* const OLDONE = "OLDONE";
static const char* const ARCAN = "ARCAN";

static const i32 kStartView[3] = { 117452, 4096, 177664 };     // S
static const i32 kShieldPoint[3] = { 125931, 6144, 179998 };   // P
static const i32 kTalkView[3] = { 124088, 4096, 185896 };      // V
static const i32 kTalisWalk[3] = { 119398, 4096, 182886 };     // W

constexpr i32 SHIELD_Y = 6144;
constexpr i32 BEAM_Y = 5529;
constexpr i32 SHIELD_SIZE = 10240;
// A shield or beam head this close counts as arrived and is set exactly on its target, so it need
// not hit the point in flight.
constexpr i32 NEAR_TARGET = 717;
// The returning beam stops at this distance, which leaves Talis standing before the Old One and
// not inside him.
constexpr i32 NEAR_START = 2049;
constexpr i32 GONE_BELOW = 81;
constexpr i32 FLASH_FULL = 250;
constexpr i32 FLASH_OUT = 10;
constexpr u32 FLASH_LOOK = ofa_SEMI | 0x40;   // translucent and lit by the flash while it lasts

// With mth_Rand giving 0 to 32767 the result is 0 to n - 1; n may go up to 65536 before the
// product overflows an i32.
static i32 R(i32 n) { return mth_Rand() * n / 32768; }
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Camera(const i32 at[3], int yawDeg, int frames) { cam_MoveTo(at, yawDeg, frames, frames); }
// The speaker is marked while the line is up; a new mark replaces the last.
void vlc_SpeakMarked(const char* speaker, const char* key, StepRoutine routine, int next)
{
    cam_ClearMarks();
    cam_MarkObject(speaker);
    scr_QueueConversation(key, routine, next);
}
static void Sound(const char* name, i16 pitch, const i32 at[3], SoundChannel** handle = nullptr)
{
    snd_PlaySound(snd_FindSound(name), pitch, -1, -1, sndf_3D, at, handle);
}
static void DrawGlow(const i32 at[3], i32 size, int r, int g, int b, u32 flags, int style)
{
    gVolcanoCalls.drawGlow(at, u32(size), r, g, b, flags, style);
}
// The shield's and beam's green lightning from one point to another; its waves drawn in order.
static void Ribbon(const i32 from[3], const i32 to[3])
{
    // Drawn into named values first because C++ does not fix the order in which arguments are
    // evaluated. Fresh values at each call make the lightning flicker.
    const i32 phase1 = R(200), step1 = R(200), phase2 = R(200), step2 = R(200);
    gVolcanoArcCalls.drawBeam(from, to, gVolcanoDungeon.oldOneLightning, 819, u32(phase1), 300, step1, u32(phase2), 300,
                              step2, 0, nullptr, 0, 16, 100);
}
static void Copy(i32 to[3], const i32 from[3])
{
    for (int a = 0; a < 3; a++) to[a] = from[a];
}
static GameObject* Figure(const char* name) { return obj_FindByName(name, 0); }
// A kept record that has been taken for something else since counts as gone.
static GameObject* Kept(GameObject* obj, u32 serial) { return obj && obj->serial == serial ? obj : nullptr; }
// Makes a resting particle; callers set the velocity afterwards. They must be ready for null when
// no particle can be had. The value called gravity is stored in the particle's size.
static Particle* Spark(const i32 at[3], u8 r, u8 g, u8 b, i16 life, i16 gravity, Sprite* sprite)
{
    Particle* p = prt_Create(1);
    if (!p) return nullptr;
    Copy(p->pos, at);
    p->vx = p->vy = p->vz = 0;
    p->colour[0] = r, p->colour[1] = g, p->colour[2] = b;
    p->fade = 16, p->fadeSpeed = 0;
    p->life = life;
    p->size = gravity;
    p->sprite = sprite;
    return p;
}

// --- The arrival -------------------------------------------------------------------------------

void vlc_RunArrival(int step)
{
    StepRoutine self = vlc_RunArrival;
    switch (step) {
    case 0:
        gVolcanoState.arrivalSeen = 1;
        gVolcanoScene.talis = Figure(TALIS);
        cam_BeginCutScene();
        cam_MoveTo(kStartView, 197, 1, 1);
        After(self, 20, 900);
        break;
    case 20:
        cam_MoveToObject(TALIS, 165, 50, 50);
        After(self, 30, 700);
        break;
    // Spoken steps book no timer: the conversation gets the next step. Consecutive lines need no
    // clearing between them, as vlc_SpeakMarked drops the old mark itself.
    case 30: vlc_SpeakMarked(TALIS, "ASARRIVE_TALIS1TALK", self, 40); break;
    case 40:
        cam_ClearMarks();
        cam_MoveToObject(HERO, 203, 50, 50);
        After(self, 50, 700);
        break;
    case 50: vlc_SpeakMarked(HERO, "ASARRIVE_QH1TALK", self, 60); break;
    case 60:
        cam_ClearMarks();
        Camera(kShieldPoint, 260, 50);
        After(self, 70, 700);
        break;
    case 70: vlc_SpeakMarked(ARCAN, "ASARRIVE_KHAN1TALK", self, 80); break;
    case 80:
        cam_ClearMarks();
        Camera(kTalkView, 222, 50);
        After(self, 90, 1500);
        break;
    case 90: vlc_SpeakMarked(TALIS, "ASARRIVE_TALIS2TALK", self, 100); break;
    case 100: vlc_SpeakMarked(ARCAN, "!ASARRIVE_KHAN2TALK", self, 110); break;
    case 110: vlc_SpeakMarked(TALIS, "ASARRIVE_TALIS3TALK", self, 120); break;
    case 120:
        cam_ClearMarks();
        cam_MoveToObject(TALIS, 150, 50, 50);
        After(self, 130, 1500);
        break;
    case 130: vlc_SpeakMarked(HERO, "!ASARRIVE_QH2TALK", self, 140); break;
    case 140: vlc_SpeakMarked(TALIS, "ASARRIVE_TALIS4TALK", self, 150); break;
    case 150:
        cam_ClearMarks();
        cam_MoveToHero(50, 50);
        After(self, -1, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- The Old One's scene -------------------------------------------------------------------------

static void SetArkanPose(int pose) { vlc_SetArkanPose(u8(pose)); }

// A point at the Old One's place, at that height; false when he is not there.
static bool AtOldOne(i32 at[3], i32 y)
{
    // Takes x and z from the figure but the height from the caller, so effects start at a fixed
    // level whatever he stands on.
    GameObject* old = Figure(OLDONE);
    if (!old) return false;
    at[0] = old->pos[0], at[1] = y, at[2] = old->pos[2];
    return true;
}

static void StartFlash(int start, const char* figure)
{
    if (GameObject* old = Figure(OLDONE)) Sound("FLASH", 4096, old->pos);
    // This overload, taking a number, resets the shared level; the one taking an object is then
    // hung on the figure and advances it while drawing. The level is shared, so a second flash
    // must wait until the first is done.
    vlc_DrawSpiritFlash(start);
    if (GameObject* f = Figure(figure)) f->draw = vlc_DrawSpiritFlash;
}

static void FadeToFlashPoint(const i32 at[3], int heading)
{
    // The camera move runs a second later and reads the point from the global. The caller may pass
    // that same global, in which case the copy changes nothing.
    Copy(gVolcanoFlashPoint, at);
    scrfx_Start(5);
    // The timer's step argument carries the heading here, not a step number.
    tim_Add(vlc_MoveCameraToFlash, 1000, heading);
    tim_Add(scrfx_Start, 2000, 4);
}

// The shield rises at the Old One's place and flies to the shield point.
static void MakeShield()
{
    VolcanoScene& v = gVolcanoScene;
    // Cleared first, so that if no shield can be made, step 240 finds none instead of an older
    // one.
    v.shield = nullptr;
    i32 at[3];
    if (!AtOldOne(at, SHIELD_Y)) return;
    Sound("BURN", 4096, at);
    GameObject* s = obj_Create(okd_EFFECT);
    if (!s) return;
    VolcanoShieldArea& a = *vlc_Area<VolcanoShieldArea>(s);
    a = {};
    Copy(a.start, at);
    Copy(s->pos, at);
    Copy(a.target, kShieldPoint);
    a.fullSize = SHIELD_SIZE;
    a.state = 1;
    // The heading is taken after both points are filled in. Start and target share the height
    // 6144, so the flight needs no climb.
    s->yaw = u16(ai_GetHeading(s->pos, a.target));
    s->speed = 400;
    s->flagsA |= ofa_SOUND;
    s->behave = vlc_UpdatePlasmaShield;
    // Turns a removal into a fade-out: the hook takes back the first request and lets the shield
    // shrink.
    s->onRemove = vlc_OnShieldRemoved;
    if (Light* l = lgt_Create(s->pos, 4096, 2048, 4096, 0)) {
        lgt_SetColor(l, 175, 255, 175, 47, 255, 47);
        s->light = l;
        s->flagsA |= ofa_LIGHT;
    }
    v.shield = s;
    // The serial is kept with the pointer so that Kept can tell when the record has been reused.
    v.shieldSerial = s->serial;
}

// The beam reaches from the Old One to Talis.
static void MakeBeam()
{
    i32 at[3];
    GameObject* talis = Figure(TALIS);
    // Both ends are needed; if either figure is missing there is no beam, and the scene goes on
    // without it.
    if (!AtOldOne(at, BEAM_Y) || !talis) return;
    GameObject* b = obj_Create(okd_EFFECT);
    if (!b) return;
    VolcanoPullBeamArea& a = *vlc_Area<VolcanoPullBeamArea>(b);
    a = {};
    Copy(a.start, at);
    Copy(b->pos, at);
    // The target is where Talis stands now and does not follow her; it is set at the beam's own
    // height so that the flight stays level.
    a.target[0] = talis->pos[0], a.target[1] = BEAM_Y, a.target[2] = talis->pos[2];
    a.talis = talis;
    a.talisSerial = talis->serial;
    a.state = 1;
    b->yaw = u16(ai_GetHeading(b->pos, a.target));
    b->speed = 500;
    b->behave = vlc_UpdatePullBeam;
}

void vlc_RunOldOneScene(int step)
{
    StepRoutine self = vlc_RunOldOneScene;
    VolcanoScene& v = gVolcanoScene;
    switch (step) {
    case 0:
        gVolcanoState.oldOneSceneDone = 1;
        v.talis = Figure(TALIS), v.oldOne = Figure(OLDONE), v.arcan = Figure(ARCAN);
        // Without Talis the fade uses whatever flash point was set before.
        if (v.talis) Copy(gVolcanoFlashPoint, v.talis->pos);
        FadeToFlashPoint(gVolcanoFlashPoint, 42);
        cam_BeginCutScene();
        After(self, 10, 3500);
        break;
    case 10:
        Camera(kStartView, 325, 100);
        After(self, 20, 1000);
        break;
    case 20:
        // The level goes to 0 and the draw hook is in place before the figure is shown, so he does
        // not appear at full brightness first.
        StartFlash(VLC_FLASH_APPEAR, OLDONE);
        scr_ShowObjects(OLDONE);
        After(self, 30, 3000);
        break;
    case 30:
        cam_MoveToObject(TALIS, 146, 70, 70);
        vlc_SetArkanPose(1);
        After(self, 40, 1000);
        break;
    case 40:
        cam_TurnObject(TALIS, 0);
        vlc_SpeakMarked(TALIS, "ASNAPP_TALIS1TALK", self, 50);
        break;
    case 50:
        cam_ClearMarks();
        cam_MoveToObject(ARCAN, 249, 50, 50);
        After(self, 60, 1500);
        break;
    case 60:
        cam_TurnObject(TALIS, 63);
        vlc_SpeakMarked(ARCAN, "ASNAPP_KHAN1TALK", self, 70);
        break;
    case 70:
        cam_ClearMarks();
        Camera(kStartView, 74, 50);
        After(self, 80, 1500);
        break;
    case 80: vlc_SpeakMarked(OLDONE, "ASNAPP_OLD1TALK", self, 90); break;
    case 90: vlc_SpeakMarked(ARCAN, "!ASNAPP_KHAN2TALK", self, 100); break;
    case 100:
        vlc_SpeakMarked(OLDONE, "ASNAPP_OLD2TALK", self, 110);
        Camera(kStartView, 0, 50);
        break;
    case 110:
        cam_ClearMarks();
        mus_Play("JOLDONE");
        npc_SetMode(OLDONE, 1);
        // Of these four timers just step 140 carries the scene on. In order of time, the shield
        // comes at 0.6 s, the pose at 1.6 s, step 120 at 2 s and Talis's walk at 2.2 s.
        After(self, 120, 2000);
        After(self, 130, 600);
        After(self, 140, 2200);
        // SetArkanPose wraps the pose setter, which takes a u8, so that a timer can call it with
        // the pose as its step.
        tim_Add(SetArkanPose, 1600, 2);
        break;
    case 120:
    // Reached from steps 200, 230 and 235 to put the Old One's mode back after they set it to 2;
    // it books nothing further.
    case 210: npc_SetMode(OLDONE, 3); break;
    case 130: MakeShield(); break;
    case 140:
        npc_SetMode(TALIS, 2);
        cam_WalkObject(TALIS, kTalisWalk, 170);
        After(self, 145, 1000);
        break;
    case 145:
        Camera(kShieldPoint, 68, 150);
        After(self, 150, 2800);
        break;
    case 150:
        Camera(kShieldPoint, 214, 150);
        After(self, 160, 3000);
        break;
    case 160:
        Camera(kStartView, 293, 50);
        After(self, 170, 500);
        break;
    case 170: vlc_SpeakMarked(TALIS, "ASNAPP_TALIS2TALK", self, 180); break;
    case 180:
        cam_TurnObject(OLDONE, 142);
        vlc_SpeakMarked(OLDONE, "!ASNAPP_OLD3TALK", self, 190);
        break;
    case 190:
        cam_ClearMarks();
        Camera(kStartView, 39, 50);
        After(self, 200, 1700);
        break;
    case 200: {
        npc_SetMode(OLDONE, 2);
        i32 at[3];
        if (AtOldOne(at, BEAM_Y)) snd_PlaySound(snd_FindSound("CAST"), 2048, -1, -1, sndf_3D, at, nullptr);
        MakeBeam();
        After(self, 210, 4000);
        After(self, 220, 600);
        // The beam has 5.3 seconds to reach Talis and draw her back before she vanishes.
        After(self, 230, 5300);
        break;
    }
    case 220: npc_SetMode(TALIS, 1); break;
    case 230:
        npc_SetMode(OLDONE, 2);
        StartFlash(VLC_FLASH_VANISH, TALIS);
        After(self, 210, 3800);
        // Four seconds separate the two vanishing flashes. At 8 a draw the level needs about 31
        // draws to run out, so Talis is gone before the Old One's flash resets it.
        After(self, 235, 4000);
        After(self, 240, 8000);
        break;
    case 235:
        npc_SetMode(OLDONE, 2);
        StartFlash(VLC_FLASH_VANISH, OLDONE);
        After(self, 210, 4000);
        break;
    case 240:
        // This starts the shrinking through vlc_OnShieldRemoved; the dome goes while the camera
        // moves on.
        if (GameObject* s = Kept(v.shield, v.shieldSerial)) s->flagsA |= ofa_REMOVED;
        Camera(kShieldPoint, 270, 50);
        After(self, 250, 800);
        break;
    case 250:
        vlc_SetArkanPose(0);
        After(self, 260, 1800);
        break;
    case 260: vlc_SpeakMarked(ARCAN, "!ASNAPP_KHANLASTTALK", self, 261); break;
    case 261:
        cam_ClearMarks();
        After(self, 262, 2000);
        break;
    case 262:
        FadeToFlashPoint(gHeroObject ? gHeroObject->pos : gVolcanoFlashPoint, 45);
        // 263 has no case of its own and so ends the cut scene, 0.2 s after the fade's last effect
        // has started.
        After(self, 263, 2200);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- The shield ---------------------------------------------------------------------------------

static GameObject* MakeDome(const GameObject* shield)
{
    GameObject* d = obj_Create(okd_RIGID);
    if (!d) return nullptr;
    d->visual.rigid.model = i16(ren_FindModel("EXPLOWAVE"));
    d->visual.rigid.envMap = gVolcanoDungeon.oldOnePlasma;
    d->flagsA = (d->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_LIGHTMODE;
    d->flagsB |= ofb_ENVMAP;
    d->blend = 1;
    d->pos[0] = shield->pos[0], d->pos[2] = shield->pos[2];
    d->pos[1] = obj_GetGroundHeight(shield->pos) + 1024;
    d->range = 0;
    // The dome does not run out by age; state 6 of its shield marks it for removal.
    d->life = LIFE_ENDLESS;
    // Starts at nothing and is grown by state 4.
    d->scale[0] = d->scale[1] = d->scale[2] = 0;
    d->colour[0] = 80, d->colour[1] = 127, d->colour[2] = 80;
    return d;
}

static void GroundSparks(const VolcanoShieldArea& a)
{
    const i32 ground = obj_GetGroundHeight(a.start);
    Sprite* lightning = gVolcanoDungeon.oldOneLightning;
    for (int i = 0; i < 20; i++) {
        const i32 angle = mth_Rand();
        // The random reach is -1024 to 3071 along x but -1024 to 1023 along z, so the sparks fill
        // a flattened patch on the ground.
        const i32 at[3] = { a.start[0] + ang_Sin(angle) * (R(4096) - 1024) / 4096, ground,
                            a.start[2] - ang_Cos(angle) * (R(2048) - 1024) / 4096 };
        const i16 rise = i16(50 + R(50)), gravity = i16(10000 + R(10000)), life = i16(R(480));
        if (Particle* p = Spark(at, 127, 112, 48, life, gravity, lightning)) p->vy = rise;
    }
}

// One spark on a ball around the target, drawn back into it along a lightning ribbon.
static void PulseSpark(const VolcanoShieldArea& a)
{
    const i32 angle = mth_Rand();
    const i32 at[3] = { a.target[0] + ang_Sin(angle) * (R(11264) - 2048) / 4096,
                        a.target[1] + ang_Cos(angle) * (R(11264) - 2048) / 4096,
                        a.target[2] - ang_Cos(angle) * (R(11264) - 2048) / 4096 };
    const i16 gravity = i16(3000 + R(9000));
    if (Particle* p = Spark(at, 48, 255, 48, 480, gravity, gVolcanoDungeon.oldOnePlasma)) {
        // The velocity points back at the target and grows with the distance: an offset of 5000
        // gives -50.
        p->vx = i16(-(at[0] - a.target[0]) / 100);
        p->vy = i16(-(at[1] - a.target[1]) / 100);
        p->vz = i16(-(at[2] - a.target[2]) / 100);
    }
    // Drawn even when no particle could be made, so the lightning does not depend on free
    // particles.
    Ribbon(at, a.target);
}

// Runs the shield through its states: sparks once, flight, dome creation, growth, then pulsing
// until removal is asked for, and last the shrinking of state 6. State 5 has no way out of its
// own; vlc_OnShieldRemoved sets 6.
void vlc_UpdatePlasmaShield(GameObject* s)
{
    VolcanoShieldArea& a = *vlc_Area<VolcanoShieldArea>(s);
    GameObject* dome = Kept(a.dome, a.domeSerial);
    switch (a.state) {
    case 1:
        GroundSparks(a);
        a.state = 2;
        break;
    case 2:
        DrawGlow(s->pos, 350, 48, 255, 48, 89, 5);
        DrawGlow(s->pos, 50, 48, 255, 48, 2, 0);
        if (obj_GetDistance(s->pos, a.target) > NEAR_TARGET) break;
        a.state = 3;
        s->speed = 0;
        Copy(s->pos, a.target);
        Sound("POWER_UP", 4096, s->pos, &s->sound);
        break;
    case 3:
        a.state = 4;
        Sound("SHIELDLOOP", 4096, s->pos, &a.loop);
        a.dome = MakeDome(s);
        a.domeSerial = a.dome ? a.dome->serial : 0;
        break;
    case 4:
        if (dome) {
            // The increment itself grows, so the dome swells ever faster. At 10 an update the
            // scale goes 0, 10, 30, 60 and passes the limit of 1024 on the fifteenth update, at
            // 1050. The height gains a tenth more.
            dome->scale[0] = u16(dome->scale[0] + a.growth);
            dome->scale[1] = u16(dome->scale[1] + a.growth + a.growth / 10);
            dome->scale[2] = u16(dome->scale[2] + a.growth);
        }
        a.growth += frm_Scale(10);
        // Without a dome there is nothing to grow: the shield pulses at once.
        if (!dome || dome->scale[0] >= a.fullSize / 10) a.state = 5;
        break;
    case 5:
        PulseSpark(a);
        if (dome) {
            dome->colour[0] = dome->colour[2] = 80;
            // The sine adds -27 to 27, so green swings between 148 and 202 and stays within a
            // byte.
            dome->colour[1] = u8(175 + ang_Sin(a.growth) / 150);
            dome->yaw = u16(dome->yaw + frm_Scale(32));
        }
        // From here on growth is no longer a size but the angle of the colour pulse.
        a.growth += frm_Scale(100);
        break;
    case 6:
        if (dome)
            for (u16& c : dome->scale) c = u16(c > 20 ? c - 20 : 0);
        // The shield outlives its dome: it waits here until the dome is small enough, and from
        // 1050 at 20 an update that takes 49 updates. With no dome it goes at once.
        if (dome && dome->scale[0] >= GONE_BELOW) break;
        if (a.loop) snd_StopChannel(a.loop);
        a.loop = nullptr;
        if (dome) dome->flagsA |= ofa_REMOVED;
        // Now state is 6, so the removal hook lets this request stand.
        s->flagsA |= ofa_REMOVED;
        break;
    default: break;
    }
}

// On the first removal this clears the flag and switches to state 6, which shrinks the dome and
// then asks again; that second request goes through.
void vlc_OnShieldRemoved(GameObject* s)
{
    VolcanoShieldArea& a = *vlc_Area<VolcanoShieldArea>(s);
    if (a.state != 6) s->flagsA &= ~ofa_REMOVED;
    a.state = 6;
}

// --- The pulling beam ---------------------------------------------------------------------------

void vlc_UpdatePullBeam(GameObject* b)
{
    // The beam head flies out to Talis, turns round in a single update, and comes back with her.
    // The glow and ribbon are drawn before the state is handled, so they show in all states.
    VolcanoPullBeamArea& a = *vlc_Area<VolcanoPullBeamArea>(b);
    GameObject* talis = Kept(a.talis, a.talisSerial);
    DrawGlow(a.start, 150, 48, 255, 48, 1, 0);
    DrawGlow(b->pos, 150, 48, 255, 48, 1, 0);
    Ribbon(a.start, b->pos);
    switch (a.state) {
    case 1:
        if (obj_GetDistance(b->pos, a.target) > NEAR_TARGET) break;
        b->speed = 0;
        Copy(b->pos, a.target);
        a.state = 2;
        break;
    case 2:
        a.state = 3;
        // Aimed from where Talis is now, as she may have moved since the beam was made. She gets
        // the same yaw and speed, so both travel side by side; if her record is gone the beam
        // returns alone.
        b->yaw = u16(ai_GetHeading(talis ? talis->pos : b->pos, a.start));
        b->speed = 80;
        if (talis) talis->yaw = b->yaw, talis->speed = 80;
        break;
    case 3:
        if (obj_GetDistance(b->pos, a.start) <= NEAR_START) {
            b->speed = 0;
            if (talis) talis->speed = 0;
            b->flagsA |= ofa_REMOVED;
        }
        // With a step of 100 the phase runs 0, 100, 200, and every second value divides by 8, so a
        // spark comes on every other update.
        if (a.phase % 8 == 0) {
            const i32 at[3] = { b->pos[0] + 1000 - R(2000), b->pos[1] + 1000 - R(2000), b->pos[2] + 1000 - R(2000) };
            Particle* p = Spark(at, 48, 255, 48, 240, 4000, gVolcanoDungeon.oldOnePlasma);
            if (p) p->vx = i16(-a.start[0] / 1000), p->vy = 0, p->vz = i16(-a.start[2] / 1000);
        }
        a.phase += frm_Scale(100);
        break;
    default: break;
    }
}

// --- The spirit flash ---------------------------------------------------------------------------

void vlc_DrawSpiritFlash(int start)
{
    VolcanoScene& v = gVolcanoScene;
    // Values other than the two flash kinds change nothing.
    if (start == VLC_FLASH_APPEAR) v.flashAppearing = 1, v.flashLevel = 0;
    if (start == VLC_FLASH_VANISH) v.flashAppearing = 0, v.flashLevel = 255;
}

// Draws one frame of the flash on a figure and then moves the level on, so the speed depends on
// this hook being called once a frame. When the level reaches its end the hook takes itself off
// the figure.
void vlc_DrawSpiritFlash(GameObject* f)
{
    VolcanoScene& v = gVolcanoScene;
    // At 8 a draw the level goes 240, 248, 256 and ends there, so levels of 250 and above are not
    // drawn while appearing.
    if (v.flashAppearing && v.flashLevel >= FLASH_FULL) {
        f->draw = nullptr;
        f->flagsA &= ~FLASH_LOOK;
        return;
    }
    if (!v.flashAppearing && v.flashLevel <= FLASH_OUT) {
        // A vanished figure is hidden, not removed, and can still be found by name.
        f->flagsA |= ofa_HIDDEN;
        f->draw = nullptr;
        v.flashLevel = 0;
        return;
    }
    const i32 L = v.flashLevel;
    // Levels 0 to 255 cover half a turn of the sine, so the colour is dark at both ends and
    // strongest at 128, where s is 256 and the colour is 13, 53, 86.
    const i32 s = ang_Sin(8 * (L % 512)) / 16;
    const u8 c[3] = { u8(13 * s / 256), u8(53 * s / 256), u8(86 * s / 256) };
    const u32 word = u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16;
    const u16 angles[3] = { 0, 0, 0 };
    scrfx_DrawWorldQuad(f->pos, angles, anm_FindSprite("FX_SHOCKWAVE_02"), (256 - L) * 256, L * 4, L * 4, 10240, 0,
                        word, 8, 0);
    // As the level rises one glow climbs and the other sinks, so they part while a figure appears
    // and draw together while it vanishes.
    for (const i32 y : { f->pos[1] + 8 * L + 2048, f->pos[1] - 8 * L + 2662 }) {
        const i32 at[3] = { f->pos[0], y, f->pos[2] };
        DrawGlow(at, 500, c[0], c[1], c[2], 11, 3);
        DrawGlow(at, 200, L, L, L, 9, 3);
    }
    f->flagsA |= FLASH_LOOK;
    // The figure's own brightness is the level, which must stay below 256 to fit the byte.
    f->colour[0] = f->colour[1] = f->colour[2] = u8(L);
    f->blend = 1;
    if (Particle* p = crt_EmitParticle(f, "BLACKGLOW")) {
        p->colour[0] = 86, p->colour[1] = 53, p->colour[2] = 13;
        p->vy = 200;
        p->pos[0] = f->pos[0] + 512 - R(2048), p->pos[1] = f->pos[1], p->pos[2] = f->pos[2] + 512 - R(2048);
    }
    f->flagsA &= ~ofa_SHADOW;
    v.flashLevel = i16(L + (v.flashAppearing ? frm_Scale(8) : -frm_Scale(8)));
}
