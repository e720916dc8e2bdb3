// regions/forest/npcs.cpp — the forest's non-player characters: hovering little fairies, walking
// fairies, the race bunny, the hopping Tollemchen, the three ladybug racers with their signs, the
// bee the hero can catch and the ambient bugs.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "ui/items.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/verbs.h"

// Runs the forest's characters through per-frame update functions that switch on the mode number
// kept in each object. Each character's state is an NpcArea with a ForestNpcExtra packed right
// behind it in the same raw area, so the two together must fit, which is checked here at compile
// time. Several mode numbers are requests: an update carries one out once and then moves the mode
// on by itself. Movement is mostly measured from a stored home or start point plus a clock-driven
// wobble, so errors do not pile up from frame to frame.
static_assert(sizeof(NpcArea) + sizeof(ForestNpcExtra) <= sizeof(ObjectClassArea));

// The extra starts at the first byte after NpcArea, so code that writes past NpcArea in the raw
// area would overwrite it.
ForestNpcExtra* frs_NpcExtra(GameObject* npc)
{
    return reinterpret_cast<ForestNpcExtra*>(npc->area.raw + sizeof(NpcArea));
}

constexpr i32 LADYBUG_HEIGHT = 5939;

// Both ends are included: RandIn(819, 1227) can return 819 and 1227.
static i32 RandIn(i32 lo, i32 hi) { return lo + mth_RandBelow(hi - lo + 1); }
// The mask keeps the clock non-negative and below 2^27, so callers can double it and add offsets
// without leaving i32.
static i32 Clock() { return i32(gWorldClock & 0x7FFFFFF); }

// Starts a sound at most once per object while ofa_SOUND stays set. The flag is raised before the
// lookup, so a name that is not found is not looked up again on each frame.
static void BoundSound(GameObject* npc, const char* name, i16 pitch)
{
    if (npc->flagsA & ofa_SOUND) return;
    npc->flagsA |= ofa_SOUND;
    const int index = snd_FindSound(name);
    if (index >= 0) snd_PlaySound(index, pitch, -1, -1, sndf_3D, npc->pos, &npc->sound);
}

static void FollowTalkMarker(GameObject* npc)
{
    if (gTalkPartner == npc && gTalkMarker)
        for (int k = 0; k < 3; k++) gTalkMarker->pos[k] = npc->pos[k];
}

// An animation name that is not found falls back to animation 0 of the set.
static void ShowAnim(GameObject* o, const char* set, const char* anim)
{
    const int s = anm_FindSet(set);
    const int a = anm_FindAnim(s, anim);
    o->visual.sprite.anim.set = i8(s);
    o->visual.sprite.anim.anim = i8(a < 0 ? 0 : a);
}

// Headings count 4096 to a full turn, so the mask folds any sum or negative value into 0 to 4095.
static void TurnTo(GameObject* npc, int heading) { obj_TurnTowards(npc, heading & 4095, 24); }

// --- the little fairies ----------------------------------------------------------------------

void frs_DrawLittleFairy(GameObject* npc)
{
    // The argument drawn anew between 45 and 60 on each call makes the glow flicker.
    scrfx_DrawGlowAt(npc->pos, 400, 40, 60 - mth_RandBelow(16), 120, 1, 3);
}

// The offsets 8777 and 11111 shift the axes against each other; with one shared phase the path
// would collapse towards a line.
static void Wobble(i32 q, i32 out[3])
{
    out[0] = npc_GetWobble(q, 3072, 3072);
    out[1] = -npc_GetWobble(q + 8777, 2048, 1072);
    out[2] = npc_GetWobble(q + 11111, 3072, 3072);
}

// A sparkle of pixel dust where the fairy flies; none when the pool is full.
static void PixelDust(GameObject* npc, i32 moved)
{
    GameObject* d = obj_Create(okd_SPRITE);
    if (!d) return;
    d->colour[0] = 24, d->colour[1] = 24, d->colour[2] = 56;
    d->flagsA = (d->flagsA & ~0x4400u) | 0x4000164;
    d->life = 200;
    // The faster the fairy flew this frame, the larger the sparkle.
    d->scale[0] = d->scale[1] = u16(moved + mth_RandBelow(64));
    // Position and previous position get the same random value, so the new sprite does not appear
    // to have travelled.
    for (int k = 0; k < 3; k++) d->pos[k] = d->prevPos[k] = npc->pos[k] + mth_RandBelow(512) - 256;
    d->roll = u16(mth_RandBelow(4096));
    ShowAnim(d, "PIXELDUST", "PIXELDUST");
    d->fallSpeed = 46;
    d->visual.sprite.anim.speed = i16(32 + mth_RandBelow(32));
}

// Modes: 0 hovers at home and reacts to the hero, 1 glides to walkTarget, 2 hovers there, 3 hovers
// almost still. The position is rebuilt from home each time, and the distance to the old position
// then sets the size of the dust.
void frs_UpdateLittleFairy(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    ForestNpcExtra* x = frs_NpcExtra(npc);
    npc->draw = frs_DrawLittleFairy;
    FollowTalkMarker(npc);
    BoundSound(npc, "FAIRIES", -1);
    if (n.composite && n.body) {
        n.body->visual.sprite.anim.speed = 50;
        if (!(npc->flagsA & ofa_HIDDEN)) n.body->flagsA &= ~ofa_NODRAW;
    }
    const i32 before[3] = { npc->pos[0], npc->pos[1], npc->pos[2] };
    const i32 T = Clock();
    i32 w[3];
    switch (n.mode) {
    case 0: {
        i32 d = gHeroObject ? obj_FlatDistance(npc->pos, gHeroObject->pos) / 32 : 256;
        // The cap means the hero has no influence from 8192 units on. Nearer than that, wobble and
        // height shrink together: at 4096 units d is 128, so the wobble is halved and, with w[1]
        // at 0, y lies 614 + 3482 / 2 = 2355 from home.
        if (d > 256) d = 256;
        Wobble(n.home[0] + n.home[2] + T, w);
        npc->pos[0] = n.home[0] + w[0] * d / 256;
        npc->pos[2] = n.home[2] + w[2] * d / 256;
        const i32 low = n.home[1] + 614, high = n.home[1] + 4096 + w[1];
        npc->pos[1] = low + (high - low) * d / 256;
        TurnTo(npc, x->heading);
        x->counter = 0;
        break;
    }
    case 1: {
        Wobble(n.walkTarget[0] + n.walkTarget[2] + 2 * T, w);
        // The glide goes on from whatever blend already holds; this function does not reset it.
        x->blend = i16(x->blend + frm_Scale(16) > 4096 ? 4096 : x->blend + frm_Scale(16));
        // The product is taken in 64 bits because a long way times 4096 can exceed i32.
        for (int k = 0; k < 3; k++)
            npc->pos[k] = n.home[k] + i32(i64(n.walkTarget[k] - n.home[k]) * x->blend / 4096) + w[k];
        npc->pos[1] += 4096;
        if (x->blend >= 4096) {
            // Mode 2 takes its wobble phase from home, so copying the target into home gives the
            // same phase and the same 4096 height offset. The change of mode therefore causes no
            // jump.
            for (int k = 0; k < 3; k++) n.home[k] = n.walkTarget[k];
            n.mode = 2;
        }
        break;
    }
    case 2:
    case 3: {
        Wobble(n.home[0] + n.home[2] + 2 * T, w);
        const int calm = n.mode == 3 ? 16 : 1;
        for (int k = 0; k < 3; k++) npc->pos[k] = n.home[k] + w[k] / calm;
        npc->pos[1] += n.mode == 3 ? 2048 : 4096;
        if (n.mode == 3) x->counter = 0;
        break;
    }
    default: break;
    }
    x->counter++;
    // The test fails only when counter modulo 8 is 0 or 2, so modes 1 and 2 leave dust on six
    // frames of eight. Modes 0 and 3 reset the counter first, so it is 1 here and they leave dust
    // on each frame.
    if (x->counter & 5) {
        if (gHeroObject) x->heading = u16(obj_GetHeadingToHero(npc) & 4095);
        const i32 moved[3] = { npc->pos[0] - before[0], npc->pos[1] - before[1], npc->pos[2] - before[2] };
        PixelDust(npc, i32(gm_FastLength3D(moved)));
    }
}

// --- fairies, the bunny ----------------------------------------------------------------------

void frs_UpdateFairy(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    FollowTalkMarker(npc);
    if (n.composite && n.body) n.body->visual.sprite.anim.speed = 40;
    npc->pos[1] = n.home[1] + 204 - npc_GetWobble(n.home[0] + n.home[2] + Clock(), 2048, 1024) / 8;
    if (npc->holdTimer) return;
    npc_UpdateAnim(npc);
    if (n.pathIndex != 0xFFFF && n.mode == 0) npc_FollowPath(npc);
}

void frs_UpdateRaceBunny(GameObject* npc) { npc_UpdateAnim(npc); }

// --- Tollemchen ------------------------------------------------------------------------------

static void YellowSparkle(GameObject* npc)
{
    Particle* p = prt_Create(1);
    if (!p) return;
    const int angle = npc->yaw + ang_Sin(Clock());
    const i32 r = RandIn(819, 1227);
    const i32 off[3] = { r * ang_Sin(angle) / 4096, 1228 + mth_RandBelow(1024), -r * ang_Cos(angle) / 4096 };
    for (int k = 0; k < 3; k++) p->pos[k] = npc->pos[k] + off[k];
    p->life = i16(9000 + mth_RandBelow(8192));
    p->fadeSpeed = 440;
    p->vx = i16(off[0] / 64), p->vy = i16(-16 - mth_RandBelow(64)), p->vz = i16(off[2] / 64);
    // About one star in sixteen shoots out eight times as fast and has its vertical speed reversed
    // and tripled.
    if (mth_RandBelow(4096) < 255) p->vx = i16(p->vx * 8), p->vz = i16(p->vz * 8), p->vy = i16(p->vy * -3);
    static const u8 kColours[4][3] = { { 240, 240, 220 }, { 240, 220, 20 }, { 250, 250, 0 }, { 240, 120, 20 } };
    const u8* c = kColours[mth_RandBelow(4)];
    for (int k = 0; k < 3; k++) p->colour[k] = c[k];
    p->sprite = anm_FindSprite("DUSTSTAR_YELLOW");
}

// Eight puffs round him as he comes or goes; a puff the pool refuses is left out.
static void SmokePuffs(GameObject* npc)
{
    for (int i = 0; i < 8; i++) {
        i32 at[3] = { npc->pos[0], npc->pos[1] + mth_RandBelow(1024), npc->pos[2] };
        GameObject* s = obj_CreateSmokePuff(at, 400, 500);
        if (!s) continue;
        s->yaw = u16(mth_RandBelow(4096));
        s->pitch = u16(mth_RandBelow(256));
        s->roll = 0;
        s->speed = s->spin = 0;
        s->fallSpeed = i16(100 + mth_RandBelow(256));
        ShowAnim(s, "SMOKE", "SMOKE");
        s->mark = 1;
    }
}

// The hop of mode 1 is computed from the stored height and heading, not from the current ones, so
// they must be saved before it starts. Otherwise each frame would add to the last.
static void Remember(GameObject* npc, bool position)
{
    NpcArea& n = npc->area.npc;
    if (position)
        for (int k = 0; k < 3; k++) n.walkTarget[k] = npc->pos[k];
    else
        n.walkTarget[1] = npc->pos[1], frs_NpcExtra(npc)->heading = npc->yaw;
}

// Modes: 0 rests, 1 hops with a full turn, 2 swaps between two frames. Mode 10 makes him appear
// and goes straight into a hop; mode 20 hides him and goes to rest. Both take effect within the
// same call, since the switch runs afterwards.
void frs_UpdateTollemchen(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    ForestNpcExtra* x = frs_NpcExtra(npc);
    SpriteAnimState& a = npc->visual.sprite.anim;
    if (mth_RandBelow(4096) < 1535) YellowSparkle(npc);
    if (n.mode == 10) {
        SmokePuffs(npc);
        npc->flagsA &= ~ofa_NODRAW;
        n.mode = 1;
        x->counter = 0;
        Remember(npc, false);
    } else if (n.mode == 20) {
        SmokePuffs(npc);
        npc->flagsA |= ofa_NODRAW;
        n.mode = 0;
    }
    switch (n.mode) {
    case 0:
        x->counter = mth_ClampS16(i32(x->counter) - frm_Scale(16));
        a.frame = 0;
        a.speed = 0;
        if (gHeroObject) TurnTo(npc, obj_GetHeadingToHero(npc));
        // The rest ends on the first value below zero. If frm_Scale(16) gives 16, a rest of 1024
        // lasts 65 updates.
        if (x->counter < 0) {
            x->counter = 0;
            n.mode = u8(1 + mth_RandBelow(2));
            Remember(npc, n.mode == 2);
        }
        break;
    case 1: {
        const i32 c = x->counter + frm_Scale(220);
        x->counter = i16(c > 4096 ? 4096 : c);
        // The counter runs from 0 to 4096, so half of it covers half a turn of sine: the offset is
        // 0 at the start, 2048 in the middle and 0 again at the end.
        npc->pos[1] = n.walkTarget[1] + ang_Sin(x->counter / 2) / 2;
        // Dividing by 1366 rather than 1365 keeps the last value, 4096, on frame 2.
        a.frame = i8(x->counter / 1366);
        // At 4096 the mask brings the yaw back to the stored heading.
        npc->yaw = u16((x->heading + x->counter) & 4095);
        if (x->counter >= 4096) n.mode = 0, x->counter = i16(RandIn(1024, 1535));
        break;
    }
    case 2:
        x->counter = mth_ClampS16(i32(x->counter) + frm_Scale(140));
        // The frame changes each 2048 counts, giving eight spells of frames 0 and 1 before the end
        // at 16384.
        a.frame = i8(x->counter >> 11 & 1);
        if (x->counter >= 16384) n.mode = 0, x->counter = i16(RandIn(1024, 2047));
        break;
    default: break;
    }
    npc_UpdateAnim(npc);
}

// --- the ladybugs ----------------------------------------------------------------------------

// The sign while it is still the one this ladybug made.
static GameObject* Sign(GameObject* npc)
{
    GameObject* s = npc->area.npc.item;
    // The record may have been freed and given to another object since. A kind of 0, the removed
    // flag or another serial rejects it; the serial is compared in 16 bits because that is how it
    // was stored.
    if (!s || !s->kind || (s->flagsA & ofa_REMOVED) || u16(s->serial) != frs_NpcExtra(npc)->signSerial)
        return nullptr;
    return s;
}

static void MakeSign(GameObject* npc)
{
    GameObject* s = obj_Create(okd_SPRITE);
    npc->area.npc.item = s;
    if (!s) return;
    frs_NpcExtra(npc)->signSerial = u16(s->serial);
    s->flagsA &= ~0x5000u;
    ShowAnim(s, "POS", "POSA");
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = npc->pos[k];
    s->pos[1] -= 2048;
    s->yaw = s->pitch = s->roll = 0;
    // The sign stays unseen until a position or lap mode shows it.
    s->flagsA |= ofa_NODRAW;
}

static void PlaceSign(GameObject* npc, GameObject* sign)
{
    if (!sign) return;
    for (int k = 0; k < 3; k++) sign->pos[k] = npc->pos[k];
    sign->pos[1] -= 1228;
}

// Mode 0 does the set-up once. Modes 1 to 6 show a race position and 11 to 16 a lap; 100 hides the
// sign, 190 sets the ladybug 16384 from home on x, 200 starts its glide home and 220 removes the
// sign. Each of these last four steps on by one so it is done only once.
void frs_UpdateLadybug(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    ForestNpcExtra* x = frs_NpcExtra(npc);
    npc->pos[1] = LADYBUG_HEIGHT;
    GameObject* sign = Sign(npc);
    if (n.mode == 0) {
        MakeSign(npc);
        sign = Sign(npc);
        const int index = snd_FindSound("BEETLE");
        // The first two ladybugs counted sound at 2048, later ones at 4096.
        if (index >= 0) snd_PlaySound(index, gBeetleCount < 2 ? 2048 : 4096, -1, -1, sndf_3D, npc->pos, &npc->sound);
        gBeetleCount++;
        npc->flagsA |= ofa_SOUND;
        n.mode = 100;
        PlaceSign(npc, sign);
        return;
    }
    static const char* const kPos[6] = { "POSA", "POSB", "POSC", "POSD", "POSE", "POSF" };
    static const char* const kLap[6] = { "LAPA", "LAPB", "LAPC", "LAPD", "LAPE", "LAPF" };
    if (sign && n.mode >= 1 && n.mode <= 6) {
        ShowAnim(sign, "POS", kPos[n.mode - 1]);
        sign->flagsA &= ~ofa_NODRAW;
    } else if (sign && n.mode >= 11 && n.mode <= 16) {
        // Mode 13, for example, gives index 2 and shows LAPC.
        ShowAnim(sign, "LAP", kLap[n.mode - 11]);
        sign->flagsA &= ~ofa_NODRAW;
    }
    if (n.mode == 100) {
        if (sign) sign->flagsA |= ofa_NODRAW;
        n.mode = 101;
    } else if (n.mode == 190) {
        npc->pos[0] = n.home[0] - 16384;
        npc->pos[1] = LADYBUG_HEIGHT;
        x->blend = 0;
        n.mode = 191;
    } else if (n.mode == 200) {
        npc->pos[1] = LADYBUG_HEIGHT;
        x->blend = 0;
        n.mode = 201;
    } else if (n.mode == 220) {
        if (sign) sign->flagsA |= ofa_REMOVED;
        // Clearing both the stored pointer and the local one keeps Sign and the PlaceSign below
        // off the removed object.
        n.item = nullptr;
        sign = nullptr;
        n.mode = 221;
    }
    if (n.mode == 201) {
        const i32 b = x->blend + frm_Scale(128);
        x->blend = i16(b > 4096 ? 4096 : b);
        // Only the starting height bobs with the clock, so the bob fades as blend grows and is
        // gone at 4096.
        obj_LerpPosition(npc, x->blend, n.home[0] - 16384, LADYBUG_HEIGHT + ang_Sin(Clock()) / 2, n.home[2], n.home[0],
                         LADYBUG_HEIGHT, n.home[2]);
        if (x->blend >= 4096) n.mode = 202;
    }
    // Done after all movement, so the sign takes this frame's position.
    PlaceSign(npc, sign);
}

// --- the bee and the ambient bugs ------------------------------------------------------------

void frs_UpdateBee(GameObject* npc)
{
    npc_FlyPath(npc);
    npc_UpdateAnim(npc);
    BoundSound(npc, "BEE", -1);
    if (!gHeroObject || obj_GetDistance(npc->pos, gHeroObject->pos) >= 1024) return;
    if (inv_GetCount("Q_BEEGLASS") <= 0) return;
    inv_AddItem("Q_BEE", 1);
    npc->flagsA |= ofa_REMOVED;
}

void frs_UpdateAmbientBugA(GameObject* npc)
{
    npc_Update(npc);
    BoundSound(npc, "BEE", 3072);
}

void frs_UpdateAmbientBugB(GameObject* npc)
{
    npc_Update(npc);
    BoundSound(npc, "BEE", 2048);
}

// Unlike the two above, this bug starts no sound.
void frs_UpdateAmbientBugC(GameObject* npc) { npc_Update(npc); }
