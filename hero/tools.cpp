// hero/tools.cpp — the hero's tools: the bomb with its fuse and blast, the radar, the speed boots,
// the grappling claw that pulls the hero across, and the recharge ring on the status bar.
#include "hero/tools.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/digits.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "shell/screen.h"
#include "ui/compass.h"
#include "ui/hud.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Two countdowns, indexed by EFFECT and BUSY. tool_DrawRecharge runs EFFECT down first, and BUSY
// stands still until EFFECT has reached 0, so a bomb's 960 is followed by its 240.
i32 gToolRecharge[2];
// What each countdown started from. Part divides by it, so it has to be set together with the
// timer.
i32 gToolRechargeFull[2];
ClawRecord gClaw;

namespace {

constexpr int EFFECT = 0, BUSY = 1;
constexpr u32 PAUSED = 0x1;

constexpr u32 ONBOX = 0x2000000;   // flag word B: the thrower stands on a box
// Three and a half units of 256, which gives the ticks 3, 2, 1 and 0. At a full frame step of 4096
// the fuse takes 53 updates, ending at 896 - 53 * 17 = -5.
constexpr i32 BOMB_FUSE = 896;
constexpr i32 BOMB_FUSE_RATE = 17;   // per 4096 of frame step
constexpr i32 BOMB_FALL_FUSE = 784;
constexpr i32 BOMB_RADIUS = 4096;
constexpr u32 BOMB_MASK = 0x20003;   // hero, creatures and breakable objects
constexpr i32 BLAST_LIGHT_FADE = 224;

constexpr u32 GRAPPLE_POINTS = 0x100000;
constexpr u32 HERO_ATTACK = 0x1000;
constexpr i32 HAND_AHEAD = 1638, HAND_UP = 2048;
// Far more than a flight needs. The outward flight is measured as the drop from here to
// CLAW_OUT_LIMIT, 128 ticks lower.
constexpr u16 CLAW_LIFE = 16384;
constexpr i32 CLAW_OUT_LIMIT = 16256;   // below this the claw has flown out its time
constexpr u16 CLAW_FLIGHT = 128;
constexpr i32 CLAW_LATCH_RANGE = 12288, CLAW_LATCH_HEIGHT = 2048;
constexpr i32 CLAW_MISS = 2048;   // past its grapple point by this much, the claw missed it
// At a full step the latch countdown goes 4095, 2595, 1095 and then below 0, so the pull starts on
// the third update. PULL_END is the share of the way, out of 4096, that the hand travels.
constexpr i32 LATCH_RATE = 1500, PULL_RATE = 681, PULL_END = 3800;
constexpr i32 HERO_BEHIND = 1024;
constexpr u32 CLAW_LOCK = 0x40;
constexpr u32 CLAW_STOPS_COLLIDING = ofa_CONTACTS | ofa_TERRAIN | ofa_BLOCKED | ofa_TOUCHING;

constexpr int RING_BUCKET = 5;   // just in front of the tool icon
// An eighth of a turn, so the ring's points fall on the corners and side middles of the clipping
// square, and a slice's outer edge runs along one side of it.
constexpr int RING_STEP = 512;

struct ToolResources {
    int bombSet = -1;
    int bombAnim = -1;
    u16 clawModel = 0xFFFF;
    Sprite* clawString = nullptr;
    Sprite* closedIcon = nullptr;
    AttackRule* bombAttack = nullptr;
};
ToolResources sTools;

// A full frame step of 4096 is 16 ticks. The tool timers and the claw's life are counted in these.
i32 Ticks() { return gFrameStep / 256; }
// Scales a per-frame amount by the frame step, where 4096 is one whole frame: 17 gives 17 at 4096
// and 34 at 8192. The product is 64-bit so that large rates cannot overflow.
i32 Scaled(i32 perFrame) { return i32(((i64)perFrame * gFrameStep) >> 12); }
i32 Rand(int range) { return (mth_Rand() * range) >> 15; }
// The + 1 makes hi reachable: RandIn(32, 95) draws from 64 values.
i32 RandIn(int lo, int hi) { return lo + Rand(hi - lo + 1); }
bool PlainPlay() { return gGameMode == mode_PLAY; }

void PlayAt(const char* name, i16 pitch, u32 flags, const i32 pos[3], SoundChannel** handle = nullptr)
{
    snd_PlaySound(snd_FindSound(name), pitch, -1, -1, flags, pos, handle);
}

// Sets timer and full value alike, so the ring's fraction starts from a whole timer.
void SetTimers(i32 effect, i32 busy)
{
    gToolRecharge[EFFECT] = gToolRechargeFull[EFFECT] = effect;
    gToolRecharge[BUSY] = gToolRechargeFull[BUSY] = busy;
}

// Heading 0 points along negative z and 4096 is a full turn. A negative dist gives a point behind
// the object, which StartPull uses for the landing spot.
void Ahead(const GameObject* o, int heading, i32 dist, i32 up, i32 out[3])
{
    const SinCos& sc = ang_SinCos(heading);
    out[0] = o->pos[0] + i32((i64)sc.sin * dist / 4096);
    out[1] = o->pos[1] + up;
    out[2] = o->pos[2] - i32((i64)sc.cos * dist / 4096);
}

// Rounds towards minus infinity, so a fuse just below 0 counts as past the last multiple.
i32 FloorDiv256(i32 v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); }

// --- the bomb ---------------------------------------------------------------------------------

void Explode(GameObject* bomb)
{
    // The object outlives its blast, undrawn, because it still carries the light. With the fuse at
    // or below 0, later updates go to FadeBlast instead of here.
    bomb->flagsA = (bomb->flagsA | ofa_NODRAW | ofa_LIGHT) & ~(ofa_GROUND | ofa_CONTACTS);
    Light* light = lgt_Create(bomb->pos, 4096, 256, 6400, 0);
    if (light) {
        lgt_SetColor(light, 255, 255, 255, 255, 160, 0);
        bomb->light = light;
    }
    obj_SpawnExplosion(bomb->pos, 4, 3);
    const i32 high[3] = { bomb->pos[0], bomb->pos[1] + 1024, bomb->pos[2] };
    obj_SpawnExplosion(high, 4, 0);
    PlayAt("EXPLO01", 4096, sndf_3D, bomb->pos);
    wth_ShakeScreen(15, 15);
    obj_CreateShockWave(bomb->pos);
    trg_FireZonesAt("B", bomb->pos);
    obj_SetRefPoint(bomb->pos);
    obj_DamageArea(bomb->pos, BOMB_RADIUS, sTools.bombAttack, BOMB_MASK, 4096, 3);
}

// After the blast only the light is left; the bomb goes when it is out.
void FadeBlast(GameObject* bomb)
{
    Light* light = bomb->light;
    // Without a light the intensity counts as 0, so the bomb is removed on the first update after
    // the blast.
    i32 intensity = light ? light->intensity - Scaled(BLAST_LIGHT_FADE) : 0;
    if (intensity <= 0) {
        bomb->flagsA |= ofa_REMOVED;
        return;
    }
    lgt_SetIntensity(light, intensity);
}

void Pulse(GameObject* bomb, i32 fuse)
{
    // A sine of up to 4096 becomes a swing of up to 32: scale[1] moves between 212 and 276 and
    // scale[0] between 236 and 268. The factor 10 makes one swell last about 410 fuse units, or 24
    // full frames.
    i32 swing = ang_Sin(fuse * 10) / 128;
    bomb->scale[1] = u16(244 + swing);
    bomb->scale[0] = u16(252 + swing / 2);
}

// The fuse doubles as the bomb's state: above 0 it burns, at 0 or below the blast has happened and
// only the light is left to fade.
void tool_UpdateBomb(GameObject* bomb)
{
    i32 fuse = bomb->area.bomb.fuse;
    if (fuse <= 0) {
        FadeBlast(bomb);
        return;
    }
    if (bomb->fallSpeed == 0) bomb->speed = 0;
    i32 next = fuse - Scaled(BOMB_FUSE_RATE);
    bomb->area.bomb.fuse = next;
    // Tests for the crossing rather than for a value, so the sound plays once however large the
    // frame step is. At full steps this is the update from 794 to 777.
    if (fuse >= BOMB_FALL_FUSE && next < BOMB_FALL_FUSE) PlayAt("BOMBFALL", 4096, sndf_3D, bomb->pos);
    // A tick falls where the fuse passes a multiple of 256, and the number shown is the one being
    // left: 777 to 760 shows 3. The last step, from 12 to -5, shows 0 just before the blast.
    if (FloorDiv256(fuse) != FloorDiv256(next)) {
        dig_AddNumber(bomb, fuse / 256, 2);
        if (bomb->digits) bomb->digits->rise = 768, bomb->digits->width = 1024;
        PlayAt("BOMBTICK", 4096, sndf_3D, bomb->pos);
    } else {
        Pulse(bomb, next);
    }
    // Reached once per bomb, since the next update sees the spent fuse and returns early.
    if (next <= 0) Explode(bomb);
}

// --- the claw ---------------------------------------------------------------------------------

GameObject* Hero() { return gHeroObject; }

void FollowHand()
{
    // Keeps the near end of the string at the hero's hand. While the claw is latched this is not
    // called, because Pull then moves the base and the hero follows it.
    GameObject* hero = Hero();
    if (hero) Ahead(hero, hero->yaw, HAND_AHEAD, HAND_UP, gClaw.base);
}

bool Touching(GameObject* claw, const GameObject* other)
{
    // An object's contacts are one run in the shared table, starting at firstContact. A null other
    // asks for a contact with anything, and the end is clipped so the loop stays inside the table.
    if (claw->contactCount == 0 || claw->firstContact >= CONTACT_TABLE_SIZE) return false;
    int end = claw->firstContact + claw->contactCount;
    if (end > CONTACT_TABLE_SIZE) end = CONTACT_TABLE_SIZE;
    for (int i = claw->firstContact; i < end; i++)
        if (!other || gContactTable[i].other == other) return true;
    return false;
}

// A grapple point that was taken away no longer holds the claw.
bool LatchedGone()
{
    const GameObject* p = gClaw.latched;
    // An object record can be emptied or reused, so a pointer that is still set proves nothing.
    // The kind, the removal flag and the grapple type bit are checked as well.
    return p && (p->kind == 0 || (p->flagsA & ofa_REMOVED) || !(p->typeMask & GRAPPLE_POINTS));
}

// A claw flying at its grapple point flies until it holds; one that missed it comes back.
bool Overshot(const GameObject* claw)
{
    // Both distances are measured from the hand on the flat. With the point 8192 away, the claw
    // turns back once it is more than 10240 out. gClaw.latched must be set.
    return obj_FlatDistance(claw->pos, gClaw.base) > obj_FlatDistance(gClaw.latched->pos, gClaw.base) + CLAW_MISS;
}

// Used for a returning claw and for a holding one. Clearing the type bits and the contact flags
// together keeps either from meeting anything further.
void StopColliding(GameObject* claw)
{
    claw->typeMask = 0;
    claw->flagsA &= ~CLAW_STOPS_COLLIDING;
}

void TurnBack(GameObject* claw)
{
    PlayAt("SWORD", 3072, sndf_3D, claw->pos, &claw->sound);
    claw->speed = i16(-claw->speed);
    claw->fallSpeed = i16(-claw->fallSpeed);
    claw->spin = i16(claw->spin * -2);
    // Gives the way back as many ticks as the way out took. A default flight turned at life 16284
    // has flown 100 ticks and gets 100. A flight shortened for a target returns in its own
    // flightTime.
    claw->life = gClaw.flightTime == CLAW_FLIGHT ? u16(CLAW_LIFE - claw->life) : gClaw.flightTime;
    gClaw.flying = clf_BACK;
    // Forgetting the point also keeps LatchedGone from removing the claw in mid-return if that
    // point disappears.
    gClaw.latched = nullptr;
    StopColliding(claw);
}

void Latch(GameObject* claw)
{
    for (int i = 0; i < 8; i++) {
        Glow* g = glw_Create(claw->pos, u16(RandIn(32, 95)), u16(RandIn(32, 63)), 0);
        if (!g) break;
        for (int k = 0; k < 3; k++) g->velocity[k] = i16(RandIn(-512, 511));
        g->life = i16(RandIn(1024, 3071));
        g->lifeRate = i16(RandIn(32, 95));
        g->colour[0] = 180, g->colour[1] = 150, g->colour[2] = 10;
    }
    // Contact is made at the edge of the point's radius, so the claw is moved onto its exact
    // position. The pull is measured from there.
    for (int k = 0; k < 3; k++) claw->pos[k] = gClaw.latched->pos[k];
    claw->speed = claw->fallSpeed = claw->spin = 0;
    gClaw.latchCountdown = 4095;
    // From this state on tool_UpdateClaw stops calling FollowHand, so the base stays where the
    // hand was and becomes the start of the pull.
    gClaw.flying = clf_LATCHED;
    PlayAt("CLANG", 4096, sndf_3D, claw->pos);
    StopColliding(claw);
}

void EndPull(GameObject* claw)
{
    GameObject* hero = Hero();
    cam_EndCutScene();
    // Cleared before the claw is removed, so that tool_EndClaw does not end the cut scene a second
    // time.
    gClaw.pulling = 0;
    if (hero) {
        hero->state = hst_STAND;
        hero->visual.sprite.anim.speed = 16;
    }
    claw->flagsA |= ofa_REMOVED;
}

void StartPull(GameObject* claw)
{
    GameObject* hero = Hero();
    cam_BeginCutScene();
    cam_SetFollowDamping(2, 2);
    cam_FollowHero();
    gClaw.pulling = 1;
    gClaw.pullProgress = 0;
    if (hero) {
        // Pull places the hero behind the base along his own yaw, so he has to face the way the
        // claw flew.
        hero->yaw = claw->yaw;
        hero->state = hst_PULL;
        hero->visual.sprite.anim.speed = 0;
    }
    i32 d = obj_GetDistance(gClaw.base, claw->pos);
    // The distance is stored in 16 bits, so it is clamped rather than left to wrap.
    gClaw.pullDistance = u16(d < 0 ? 0 : d > 0xFFFF ? 0xFFFF : d);
    for (int k = 0; k < 3; k++) gClaw.pullStart[k] = gClaw.base[k];
    i32 land[3];
    Ahead(claw, claw->yaw, -HERO_BEHIND, 0, land);
    i32 ground = obj_GetTerrainHeight(land[0], land[2], 0);
    // Where the landing spot is inside a wall there is no ground height to use, and the claw's own
    // height stands in.
    gClaw.landingHeight = ground == TERRAIN_WALL_HEIGHT ? claw->pos[1] : ground;
    gHudVisible = 1;
}

void Pull(GameObject* claw)
{
    GameObject* hero = Hero();
    i32 distance = gClaw.pullDistance;
    // A claw latched right at the hand leaves nothing to pull.
    if (distance == 0) {
        EndPull(claw);
        return;
    }
    // A distance of 8000 takes 12 full-step updates at 681 each. The clamp makes the last one land
    // exactly on the distance, which is what ends the pull.
    i32 progress = gClaw.pullProgress + Scaled(PULL_RATE);
    if (progress > distance) progress = distance;
    gClaw.pullProgress = u16(progress);
    // Runs from 0 to 3800 out of 4096, so the hand stops about 7 percent short of the claw.
    // Halfway through the distance, t is 1900.
    i32 t = progress * PULL_END / distance;
    for (int k = 0; k < 3; k++)
        gClaw.base[k] = gClaw.pullStart[k] + i32((i64)(claw->pos[k] - gClaw.pullStart[k]) * t / 4096);
    if (hero) {
        const SinCos& sc = ang_SinCos(hero->yaw);
        // The signs are the reverse of those in Ahead, which puts the hero 1024 behind the moving
        // hand.
        hero->pos[0] = gClaw.base[0] - sc.sin * HERO_BEHIND / 4096;
        hero->pos[2] = gClaw.base[2] + sc.cos * HERO_BEHIND / 4096;
        // The height blends separately from the hand's: from the hero's level at the start,
        // HAND_UP below the base, towards the landing height.
        hero->pos[1] =
            i32(((i64)gClaw.pullStart[1] - HAND_UP) * (4096 - t) / 4096 + (i64)gClaw.landingHeight * t / 4096);
    }
    if (progress >= distance) EndPull(claw);
}

void tool_UpdateClaw(GameObject* claw)
{
    // Has to come first, since the steps below read the latched point's position.
    if (LatchedGone()) {
        claw->flagsA |= ofa_REMOVED;
        return;
    }
    gClaw.jitter[0] = u16(mth_Rand());
    gClaw.jitter[1] = u16(mth_Rand());
    if (gClaw.flying == clf_OUT) {
        // The life counter still has this frame's ticks to lose: flown out is flown out now.
        bool blocked = claw->life <= CLAW_OUT_LIMIT + Ticks() || (claw->flagsA & ofa_BLOCKED);
        // The latch test goes before the turn-back test, so a claw touching its point holds even
        // in the frame it overshoots. With a point chosen, neither a block nor the time limit
        // turns it back. Without one, either does, and so does touching anything.
        if (gClaw.latched && Touching(claw, gClaw.latched))
            Latch(claw);
        else if (gClaw.latched ? Overshot(claw) : blocked || Touching(claw, nullptr))
            TurnBack(claw);
    } else if (gClaw.flying == clf_LATCHED && !gClaw.pulling) {
        i32 countdown = gClaw.latchCountdown - Scaled(LATCH_RATE);
        // The countdown is unsigned, so it is held at 0, while the test below uses the signed
        // value. A countdown of exactly 0 waits one more update.
        gClaw.latchCountdown = u16(countdown < 0 ? 0 : countdown);
        if (countdown < 0) StartPull(claw);
    } else if (gClaw.pulling) {
        Pull(claw);
    }
    if (gClaw.flying != clf_LATCHED) FollowHand();
}

void tool_DrawClaw(GameObject* claw)
{
    if (sTools.clawString)
        fx_DrawBeam(gClaw.base, claw->pos, sTools.clawString, 409, gClaw.jitter[0], 500, 1024, gClaw.jitter[1], 750,
                    1024, 0, nullptr, 0, 0, 0);
    scrfx_DrawGlowAt(gClaw.base, 300, 150, 110, 60, gfl_GLOW, 0);
    scrfx_DrawGlowAt(claw->pos, 500, 150, 110, 60, gfl_GLOW, 3);
}

// The removal hook, run however the claw ends. It undoes what tool_ThrowClaw did to the hero and
// the controls. The pulling flag must be read before the record is reset.
void tool_EndClaw(GameObject*)
{
    GameObject* hero = Hero();
    if (gClaw.pulling) cam_EndCutScene();   // the claw went before the pull ended
    gClaw = ClawRecord{};
    gHeroClawHold = 0;
    if (hero) {
        hero->state = hst_STAND;
        hero->visual.sprite.anim.speed = 16;
    }
    app_UnlockControls(CLAW_LOCK);
}

// --- the recharge ring ------------------------------------------------------------------------

void CountDown(int which)
{
    // Called from the drawing of the ring, so a timer moves only in frames that draw it, and then
    // only in plain play without a pause.
    if (!PlainPlay() || (gPauseWord & PAUSED)) return;
    i32 t = gToolRecharge[which] - Ticks();
    gToolRecharge[which] = t < 0 ? 0 : t;
}

i32 Part(i32 timer, i32 full, bool elapsed)
{
    if (full < timer) full = timer;   // a timer set without its full value shows whole
    // With 240 left of 960, remaining is 1024. The effect ring, which asks for the elapsed part,
    // shows 3072, three quarters of a turn.
    i32 remaining = full > 0 ? i32((i64)timer * 4096 / full) : 0;
    return elapsed ? 4096 - remaining : remaining;
}

// A point of the ring at angle a, pulled in along its ray onto the clipping square.
PrimXY RingPoint(int x, int y, int a, int direction, i32 radius, i32 half, PrimUV* uv, const Sprite* s)
{
    // Angle 0 is straight up, and a direction of -1 mirrors the sweep.
    const SinCos& sc = ang_SinCos(a);
    i32 dx = direction * sc.sin * radius / 4096, dy = -sc.cos * radius / 4096;
    i32 m = dx < 0 ? -dx : dx, my = dy < 0 ? -dy : dy;
    if (my > m) m = my;
    // Scales both offsets by the larger one, so the point keeps its angle while landing on the
    // square's edge: 12, -6 with half 8 becomes 8, -4.
    if (m > half) dx = dx * half / m, dy = dy * half / m;
    i32 span = 2 * half > 0 ? 2 * half : 1;
    // The square is stretched over the sprite's whole area, so a slice uncovers the part of the
    // icon that lies beneath it.
    i32 u = s->u + (dx + half) * s->width / span, v = s->v + (dy + half) * s->height / span;
    *uv = { u8(u > 255 ? 255 : u), u8(v > 255 ? 255 : v) };
    return { i16(x + dx), i16(y + dy) };
}

void DrawRing(int x, int y, i32 shown, int direction, u8 r, u8 g, u8 b, int blend)
{
    const Sprite* s = sTools.closedIcon;
    if (!s || shown <= 0) return;
    // At a width of 320 these are 12 and 8. Even on the diagonal the circle reaches past the
    // square, so the ring shows as a square filled like a pie.
    i32 radius = 4 * gScreenWidth / 100, half = 25 * gScreenWidth / 1000;
    PrimUV centreUv = { u8(s->u + s->width / 2), u8(s->v + s->height / 2) };
    for (i32 a = 0; a < shown; a += RING_STEP) {
        // The last slice is cut at the shown angle: 1280 gives slices ending at 512, 1024 and
        // 1280.
        i32 a2 = a + RING_STEP < shown ? a + RING_STEP : shown;
        Prim* p = ren_TakePrim(sizeof(PrimGouraudTexTri));
        if (!p) return;
        auto* t = reinterpret_cast<PrimGouraudTexTri*>(p);
        t->xy0 = { i16(x), i16(y) };
        t->uv0 = centreUv;
        t->xy1 = RingPoint(x, y, a, direction, radius, half, &t->uv1, s);
        t->xy2 = RingPoint(x, y, a2, direction, radius, half, &t->uv2, s);
        t->clut = u16(s->clutRow * 64);
        t->page = ren_PageWord(anm_SpriteTexture(s), blend);
        p->r = r, p->g = g, p->b = b;
        t->rgb1 = t->rgb2 = { r, g, b, 0 };
        p->code = prm_GOURAUD_TEX_TRI | prm_SEMI;
        ren_PushPrim(p, RING_BUCKET);
    }
}

}   // namespace

void tool_Init()
{
    sTools = ToolResources{};
    sTools.bombSet = anm_FindSet("BOMB");
    // The animation is looked up only inside a set that was found.
    sTools.bombAnim = sTools.bombSet >= 0 ? anm_FindAnim(sTools.bombSet, "BOMB") : -1;
    sTools.clawModel = ren_FindModel("TOOL_CLAW");
    sTools.clawString = anm_FindSprite("FX_CLAWSTRING");
    sTools.closedIcon = anm_FindSprite("ICONS_CLOSED");
    sTools.bombAttack = rul_FindAttack("W_BOMB");
    gToolRecharge[EFFECT] = gToolRecharge[BUSY] = 0;
    gToolRechargeFull[EFFECT] = gToolRechargeFull[BUSY] = 0;
    gClaw = ClawRecord{};
    gHeroClawHold = 0;
}

GameObject* tool_ThrowBomb(GameObject* thrower, int headingOffset)
{
    // A refused or failed throw returns null before the recharge timers are touched.
    if (!thrower || (thrower->flagsB & ONBOX)) return nullptr;
    GameObject* bomb = obj_Create(okd_SPRITE);
    if (!bomb) return nullptr;
    bomb->visual.sprite.anim.set = i8(sTools.bombSet);
    bomb->visual.sprite.anim.anim = i8(sTools.bombAnim);
    bomb->radius = bomb->height = BOMB_RADIUS;
    bomb->contactMask = BOMB_MASK;
    bomb->flagsA = (bomb->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_SHADOW | ofa_GRAVITY;
    int heading = (thrower->yaw + headingOffset) & 4095;
    bomb->yaw = u16(heading);
    Ahead(thrower, heading, 512, 0, bomb->pos);
    // With both positions equal, the first frame sees no movement from wherever a new object
    // starts.
    for (int k = 0; k < 3; k++) bomb->prevPos[k] = bomb->pos[k];
    bomb->range = 0;
    bomb->gravity = 2048;
    bomb->fallSpeed = -9600;
    bomb->area.bomb.fuse = BOMB_FUSE;
    bomb->behave = tool_UpdateBomb;
    PlayAt("BOMBTHROW", i16(3584 + Rand(1024)), sndf_3D, bomb->pos);
    // At 16 ticks per full frame this is 60 frames of effect followed by 15 of waiting.
    if (PlainPlay()) SetTimers(960, 240);
    return bomb;
}

void tool_UseRadar(GameObject*, int)
{
    gRadarState = -1;
    gRadarTimer = 14400;
    SetTimers(14400, 4800);
}

void tool_UseSpeedBoots(GameObject*, int)
{
    gHeroSpeedBoots = 4800;
    SetTimers(4800, 4800);
}

void tool_ThrowClaw(GameObject* user, int)
{
    if (!user) return;
    // Reset before the object is created: if creation fails, no stale claw state is left and the
    // controls have not been locked.
    gClaw = ClawRecord{};
    Ahead(user, user->yaw, HAND_AHEAD, HAND_UP, gClaw.base);
    GameObject* claw = obj_Create(okd_RIGID);
    if (!claw) return;
    claw->visual.rigid.model = i16(sTools.clawModel);
    claw->colour[0] = claw->colour[1] = claw->colour[2] = 0x40;
    claw->blend = 1;
    claw->flagsA |= ofa_CUTSCENE | 0x20 | ofa_CONTACTS | ofa_SOUND;
    claw->flagsB |= ofb_MODELSHADOW;
    claw->typeMask |= HERO_ATTACK;
    claw->spin = 256;
    claw->range = 0;
    claw->radius = claw->height = 204;
    claw->contactMask = GRAPPLE_POINTS;
    for (int k = 0; k < 3; k++) claw->pos[k] = claw->prevPos[k] = gClaw.base[k];
    gClaw.flying = clf_OUT;
    gClaw.flightTime = CLAW_FLIGHT;
    gClaw.latchCountdown = 4096;
    claw->life = CLAW_LIFE;

    u16 yaw = user->yaw, pitch = user->pitch;
    if (obj_FindTargets(1, gClaw.base, user->yaw, 256, GRAPPLE_POINTS) > 0) {
        const TargetEntry& t = gTargetList[0];
        i32 dy = t.object->pos[1] - user->pos[1];
        if (t.object->behave) {
            // A target with a behaviour of its own is not latched or aimed at. It just sets the
            // length of the flight: a distance of 4800 gives 50 ticks and a life of 16306, which
            // reaches CLAW_OUT_LIMIT when they are spent.
            gClaw.flightTime = u16(t.distance / 96);
            claw->life = u16(CLAW_OUT_LIMIT + gClaw.flightTime);
        } else if ((dy < 0 ? -dy : dy) <= CLAW_LATCH_HEIGHT && t.distance <= CLAW_LATCH_RANGE) {
            // A point without behaviour, near enough in height and distance, becomes the goal, and
            // the claw is turned to fly straight at it.
            gClaw.latched = t.object;
            yaw = t.heading, pitch = u16(t.pitch);
        }
    }
    claw->yaw = yaw;
    claw->pitch = pitch;
    claw->roll = u16(mth_Rand() & 4095);
    // Level flight is a pitch of 3072: negated, it is a quarter turn, giving a speed of 4096 / 3 =
    // 1365 and a fall speed of 0.
    const SinCos& sc = ang_SinCos(-pitch);
    claw->speed = i16(sc.sin / 3);
    claw->fallSpeed = i16(sc.cos / 3);
    claw->behave = tool_UpdateClaw;
    claw->draw = tool_DrawClaw;
    claw->onRemove = tool_EndClaw;
    PlayAt("SWORD", 3072, sndf_3D, claw->pos, &claw->sound);

    gHeroClawHold = 1;
    // Only the waiting time is set, as the claw has no timed effect. An effect timer still running
    // from another tool is drawn and counted first.
    gToolRecharge[BUSY] = gToolRechargeFull[BUSY] = 288;
    user->state = hst_HOLD;
    // Released by tool_EndClaw through the onRemove hook set above, so the claw must keep that
    // hook for as long as it exists.
    app_LockControls(CLAW_LOCK);
}

void tool_DrawRecharge(int x, int y)
{
    if (gToolRecharge[EFFECT] > 0) {
        CountDown(EFFECT);
        // The effect ring grows with the time used up, while the busy ring below shrinks with the
        // time left and sweeps the other way.
        DrawRing(x, y, Part(gToolRecharge[EFFECT], gToolRechargeFull[EFFECT], true), 1, 128, 128, 128, 0);
    } else if (gToolRecharge[BUSY] > 0) {
        CountDown(BUSY);
        i32 shown = Part(gToolRecharge[BUSY], gToolRechargeFull[BUSY], false);
        DrawRing(x, y, shown, -1, 128, 128, 128, 0);
        // A second, reddish pass over the same slices with another blend mode tints the grey ring
        // while the tool is busy.
        DrawRing(x, y, shown, -1, 128, 32, 0, 1);
    }
}
