// regions/canyon/crystals.cpp — the crystals a bomb blows out of the rock, the force field whose
// colour cycle the lenses stop, the lens keeper, the crystal-holder star, Talis and the Old One, and
// the lightning arc of a cut-scene.
#include <cstring>

#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/items.h"
#include "world/crystals.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/verbs.h"

// Drives scripted objects through callbacks: an init or create function clears the object's class
// area, which AreaOf views as a plain struct, and installs the hooks that later read it, so it
// must run first. Functions taking a name find the object again and read or change that same area
// from outside. Crystals move from rock through flight to loose, the field cycles a palette, and
// the star, radar and arc run on counters. A linked second object is held as pointer plus serial,
// and both are checked before it is written. Textured quads all pass through PushAdditiveQuad.
template <typename T>
static T* AreaOf(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}
// Each struct is laid over the fixed raw area of an object, so one that outgrew it would write
// into whatever follows. These checks stop that at build time.
static_assert(sizeof(CanyonCrystalArea) <= sizeof(ObjectClassArea) && sizeof(ForceFieldArea) <= sizeof(ObjectClassArea));
static_assert(sizeof(HolderStarArea) <= sizeof(ObjectClassArea) && sizeof(ArcEffectArea) <= sizeof(ObjectClassArea));
// The radar data sits directly behind the NpcArea in the same raw area, so the two sizes have to
// fit together.
static_assert(sizeof(NpcArea) + sizeof(TalisRadar) <= sizeof(ObjectClassArea));

// --- coloured crystals -------------------------------------------------------------------------

struct CrystalLook {
    u8 glow[3];
    const char* looseModel;
};
// Indexed by the crystal's colour number, 0 to 3, so the order must match the numbers the init
// functions pass: blue, yellow, red, green.
static const CrystalLook kCrystalLooks[4] = {
    { { 40, 40, 200 }, "CNBCRYSTAL_B" },
    { { 200, 200, 40 }, "CNBCRYSTAL_Y" },
    { { 200, 40, 40 }, "CNBCRYSTAL_R" },
    { { 40, 200, 40 }, "CNBCRYSTAL_G" },
};

// Compared with the distance to the reference point; a crystal at exactly 6143 still breaks out.
constexpr i32 BOMB_REACH = 6143;
// Progress per step on a scale where 4096 is the whole flight. Where frm_Scale leaves it
// unchanged, 18 steps land the crystal: 17 give 3910, the 18th passes 4096 and is clamped.
constexpr i32 FLIGHT_STEP = 230;
constexpr i32 THROW_DISTANCE = 3072;

// With breaks false no behave hook is installed, so the crystal makes no light and ignores bombs;
// cny_PlaceLooseCrystal can still lay it out.
static void InitCrystal(GameObject* obj, u8 colour, bool breaks)
{
    CanyonCrystalArea* c = AreaOf<CanyonCrystalArea>(obj);
    std::memset(c, 0, sizeof *c);
    obj->typeMask |= otm_ITEM;
    obj->contactMask = 0;
    // No extent while in the rock; LieLoose gives the crystal its size once it is on the ground.
    obj->radius = obj->height = 0;
    obj->state = 0;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    obj->behave = breaks ? cny_UpdateCrystal : nullptr;
    obj->draw = cny_DrawCrystal;
    // Masked to two bits so that it can't index past the four looks.
    c->colour = colour & 3;
    c->crystalIndex = gCrystalCounter++;
}

void cny_InitCrystalBlue(GameObject* obj) { InitCrystal(obj, 0, true); }
void cny_InitCrystalYellow(GameObject* obj) { InitCrystal(obj, 1, true); }
void cny_InitCrystalRed(GameObject* obj) { InitCrystal(obj, 2, true); }
void cny_InitCrystalGreen(GameObject* obj) { InitCrystal(obj, 3, true); }
void cny_InitCrystal2Blue(GameObject* obj) { InitCrystal(obj, 0, false); }
void cny_InitCrystal2Yellow(GameObject* obj) { InitCrystal(obj, 1, false); }
void cny_InitCrystal2Red(GameObject* obj) { InitCrystal(obj, 2, false); }
void cny_InitCrystal2Green(GameObject* obj) { InitCrystal(obj, 3, false); }
void cny_InitCrystal(GameObject* obj) { InitCrystal(obj, 0, true); }

// Pointer and flag are cleared together, so a second call does nothing and no freed light stays
// referenced.
static void FreeLight(GameObject* obj)
{
    if (obj->light) lgt_Free(obj->light);
    obj->light = nullptr;
    obj->flagsA &= ~ofa_LIGHT;
}

static void SetLooseModel(GameObject* obj, u8 colour)
{
    obj->visual.rigid.model = i16(ren_FindModel(kCrystalLooks[colour & 3].looseModel));
}

// Thrown forward along the crystal's heading, onto the ground there.
static void LandingPoint(const GameObject* obj, i32 out[3])
{
    // Yaw 0 gives a sine of 0 and a cosine of 4096, so the crystal lands 3072 further along z with
    // x unchanged. The height is looked up last because it needs the finished x and z.
    out[0] = obj->pos[0] - THROW_DISTANCE * ang_Sin(obj->yaw) / 4096;
    out[2] = obj->pos[2] + THROW_DISTANCE * ang_Cos(obj->yaw) / 4096;
    out[1] = obj_GetTerrainHeight(out[0], out[2], 0);
}

static void LieLoose(GameObject* obj)
{
    obj->state = CRYSTAL_LOOSE;
    obj->radius = 614;
    obj->height = 3072;
}

// Makes the light on the first call, then waits in the rock for a blast within reach, and after
// that moves the crystal along its arc. A loose crystal falls through both state checks and is
// left alone.
void cny_UpdateCrystal(GameObject* obj)
{
    CanyonCrystalArea* c = AreaOf<CanyonCrystalArea>(obj);
    if (!c->lightMade) {
        // Set before the attempt, so a failed lgt_Create is not tried again on every update.
        c->lightMade = 1;
        const u8* g = kCrystalLooks[c->colour & 3].glow;
        obj->light = lgt_Create(obj->pos, 4096, 409, 5734, 0);
        if (obj->light) {
            lgt_SetFlicker(obj->light, 128, 128);
            lgt_SetColor(obj->light, 255, 255, 255, g[0], g[1], g[2]);
            obj->flagsA |= ofa_LIGHT;
        }
    }
    if (obj->state == CRYSTAL_IN_ROCK) {
        if (obj_GetRefPointDistance(obj->pos) > BOMB_REACH) return;
        obj->state = CRYSTAL_FLYING;
        c->progress = 0;
        SetLooseModel(obj, c->colour);
        // Start and landing are fixed before the position first changes. The flight is computed
        // from these two points each time, so rounding does not build up and the target does not
        // move with the crystal.
        for (int k = 0; k < 3; k++) c->start[k] = obj->pos[k];
        LandingPoint(obj, c->landing);
        FreeLight(obj);
        return;
    }
    if (obj->state != CRYSTAL_FLYING) return;
    c->progress += frm_Scale(FLIGHT_STEP);
    if (c->progress >= 4096) c->progress = 4096;
    const i32 t = c->progress;
    // The product is taken in 64 bits because a long distance times 4096 could overflow 32.
    for (int k = 0; k < 3; k++) obj->pos[k] = c->start[k] + i32(i64(c->landing[k] - c->start[k]) * t / 4096);
    // Adds a hump to the straight line: t / 2 runs from 0 to 2048, half a turn, so the lift is 0
    // at the start, 4096 at t = 2048 and 0 again on landing.
    obj->pos[1] += ang_Sin(t / 2);
    if (t >= 4096) LieLoose(obj);
}

// Adds only the glow, and only while the crystal is in the rock; it stops on the update that
// starts the flight.
void cny_DrawCrystal(GameObject* obj)
{
    if (obj->state != CRYSTAL_IN_ROCK) return;
    const u8* g = kCrystalLooks[AreaOf<CanyonCrystalArea>(obj)->colour & 3].glow;
    scrfx_DrawGlowAt(obj->pos, 120, g[0], g[1], g[2], 9, 3);
}

// Puts a crystal that was already freed straight into its end state, skipping the flight. The
// landing point is worked out from the current position, so the crystal must still be at its place
// in the rock: a second call would carry it another 3072 forward.
void cny_PlaceLooseCrystal(const char* name, u32 freed)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj || !freed) return;
    CanyonCrystalArea* c = AreaOf<CanyonCrystalArea>(obj);
    LieLoose(obj);
    LandingPoint(obj, c->landing);
    for (int k = 0; k < 3; k++) obj->pos[k] = c->landing[k];
    c->progress = 4096;
    FreeLight(obj);
    SetLooseModel(obj, c->colour);
}

// An unknown name also gives 0, the state a crystal has after its init, so callers can't tell the
// two apart.
int cny_GetCrystalState(const char* name)
{
    GameObject* obj = obj_FindByName(name, 0);
    return obj ? obj->state : 0;
}

// --- the lens keeper ---------------------------------------------------------------------------

static void TakeRowAnimation(GameObject* obj)
{
    const ObjectType* row = obj->objectType;
    // Only animated objects use this part of the visual data; for other kinds, or with no type
    // row, the visual stays as it was.
    if (obj->kind != okd_ANIMATED || !row) return;
    int set = ren_FindAnimSet(row->model);
    obj->visual.animated.model = i8(set);
    obj->visual.animated.requestedAnim = i8(ren_FindAnim(set, row->animation));
    obj->visual.animated.animSpeed = 8;
}

// Does nothing by itself; the pose changes only when cny_SetKeeperPose is called.
void cny_UpdateLensKeeper(GameObject*) {}

void cny_InitLensKeeper(GameObject* obj)
{
    obj->behave = cny_UpdateLensKeeper;
    obj->flagsA &= ~ofa_CONTACTS;
    TakeRowAnimation(obj);
}

void cny_SetKeeperPose(const char* name, int pose)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj || obj->kind != okd_ANIMATED) return;
    // Poses other than 1, 2 and 3 fall back to the silent animation. The name is looked up in the
    // set that TakeRowAnimation stored as the model.
    const char* anim = pose == 1 ? "LKEEPER_GIVE" : pose == 2 ? "LKEEPER_KRATZ" : pose == 3 ? "LKEEPER_SPEAK" : "LKEEPER_SILENT";
    obj->visual.animated.requestedAnim = i8(ren_FindAnim(obj->visual.animated.model, anim));
}

// --- the force field ---------------------------------------------------------------------------

const u8 kFieldPalette[FIELD_COLOURS][3] = {
    { 200, 0, 0 }, { 200, 0, 200 }, { 0, 200, 200 }, { 0, 0, 200 },
    { 200, 200, 0 }, { 200, 200, 200 }, { 0, 200, 0 }, { 200, 100, 20 },
};

// The phase wraps at 4096 and each of the eight colours owns 512 of it, so an unscaled step of 24
// holds a colour for about 21 updates.
constexpr i32 FIELD_PHASE_STEP = 24;
// The fade ends at 4096, 128 unscaled steps after it starts.
constexpr i32 FIELD_FADE_STEP = 32;

ForceFieldArea* cny_Field(GameObject* field) { return AreaOf<ForceFieldArea>(field); }

// The entry the phase shows; a blocked one gives way to the next, the last to the first.
static int FieldIndex(const ForceFieldArea* f)
{
    // Phase 1600 gives entry 3; with bit 3 blocked the result is 4. One step is enough because
    // cny_BlockFieldColours sets only bits 0, 3 and 6, which are never neighbours, even across the
    // wrap.
    int index = (f->phase & 4095) / 512;
    if (f->blocked & (1 << index)) index = (index + 1) % FIELD_COLOURS;
    return index;
}

// Sets up the field and a second, rigid object that takes its place and rotation, 102 lower on z.
// If that object can't be created the companion stays null from the memset and the field runs
// without it.
void cny_InitForceField(GameObject* obj)
{
    ForceFieldArea* f = cny_Field(obj);
    std::memset(f, 0, sizeof *f);
    obj->flagsA &= ~(ofa_TERRAIN | ofa_GROUND);
    TakeRowAnimation(obj);
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 176;
    obj->behave = cny_UpdateForceField;
    GameObject* wall = obj_Create(okd_RIGID);
    if (!wall) return;
    wall->visual.rigid.model = i16(ren_FindModel("KRAFTFELD"));
    wall->visual.rigid.envMap = ren_FindTextureRect("FX_SHOCKWAVE_01");
    wall->pos[0] = obj->pos[0], wall->pos[1] = obj->pos[1], wall->pos[2] = obj->pos[2] - 102;
    for (int k = 0; k < 3; k++) wall->prevPos[k] = wall->pos[k];
    wall->yaw = obj->yaw, wall->pitch = obj->pitch, wall->roll = obj->roll;
    wall->flagsA = (wall->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | 0x64;
    wall->flagsB |= ofb_ENVMAP;
    wall->colour[0] = wall->colour[1] = wall->colour[2] = 144;
    wall->blend = 1;
    f->companion = wall;
    // Kept so that a later update can tell this wall from another object that has since taken over
    // its record.
    f->companionSerial = wall->serial;
}

void cny_UpdateForceField(GameObject* obj)
{
    ForceFieldArea* f = cny_Field(obj);
    f->phase = (f->phase + frm_Scale(FIELD_PHASE_STEP)) & 4095;
    int index = f->phase / 512;
    if (f->blocked & (1 << index)) {
        index = (index + 1) % FIELD_COLOURS;
        // Hurries the phase through a blocked colour while the next one is already shown. From
        // 1536 with entry 3 blocked it goes to 1792, then with a step of 24 to 1816 and on to
        // 2072, which is entry 4; entry 4 shows on both updates.
        f->phase = (f->phase + 256) & 4095;
    }
    // Zero means no fade was asked for; cny_FadeField starts it with 1. It then climbs to 4096 and
    // stays there, which keeps the field black.
    if (f->fade) {
        f->fade += frm_Scale(FIELD_FADE_STEP);
        if (f->fade > 4096) f->fade = 4096;
    }
    // Scales the palette entry by what is left of the fade: at 2048 a channel of 200 becomes 100,
    // at 4096 it is 0.
    for (int k = 0; k < 3; k++) obj->colour[k] = u8(kFieldPalette[index][k] * (4096 - f->fade) / 4096);
    GameObject* wall = f->companion;
    // The wall goes dark at once on the first fading update, while the field itself dims step by
    // step.
    if (f->fade && wall && wall->serial == f->companionSerial)
        wall->colour[0] = wall->colour[1] = wall->colour[2] = 0;
}

// Returns the colour with red in the low byte, so { 200, 100, 20 } becomes 0x1464C8. The fade is
// not applied. An unknown name gives white and lens code 0; lensCode may be null.
u32 cny_GetFieldColour(const char* name, u8* lensCode)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj) {
        if (lensCode) *lensCode = 0;
        return 0xFFFFFF;
    }
    const int index = FieldIndex(cny_Field(obj));
    // Only the three entries that a lens can block have a code; the others report 0.
    if (lensCode) *lensCode = u8(index == 0 ? lns_RED : index == 3 ? lns_BLUE : index == 6 ? lns_GREEN : 0);
    const u8* c = kFieldPalette[index];
    return u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16;
}

// The palette entry a lens shows: later bits win; a value with no lens bit is an entry itself.
static int LensEntry(int lensBits)
{
    int entry = lensBits & 7;
    if (lensBits & lns_RED) entry = 0;
    if (lensBits & lns_GREEN) entry = 6;
    if (lensBits & lns_BLUE) entry = 3;
    return entry;
}

void cny_SplashLensColour(const char* name, int lensBits)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj) return;
    const u8* c = kFieldPalette[LensEntry(lensBits)];
    Sprite* blob = ren_FindTextureRect("PARTICLE_BLOB");
    for (int i = 0; i < 8; i++) {
        // The eight blobs form a column from 1024 to 5322 above the object's position, 614 apart.
        const i32 pos[3] = { obj->pos[0] + 2662, obj->pos[1] + 1024 + 614 * i, obj->pos[2] - 819 };
        const u16 size = u16(60 + (mth_Rand() & 63));
        Decal* d = dcl_Create(pos, blob, 0, size, size, 0);
        // Without a decal the rest of the column is skipped; blobs already placed stay.
        if (!d) return;
        d->life = 7000;
        for (int k = 0; k < 3; k++) d->colour[k] = c[k];
    }
}

// Each bit stands for the palette entry of the same number, so 0x40 is entry 6. Bits add up over
// several calls, and cny_InitForceField clears them.
void cny_BlockFieldColours(const char* name, int lensBits)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (!obj) return;
    ForceFieldArea* f = cny_Field(obj);
    if (lensBits & lns_RED) f->blocked |= 0x1;
    if (lensBits & lns_GREEN) f->blocked |= 0x40;
    if (lensBits & lns_BLUE) f->blocked |= 0x8;
}

void cny_FadeField(const char* name)
{
    GameObject* obj = obj_FindByName(name, 0);
    if (obj) cny_Field(obj)->fade = 1;
}

// --- the crystal-holder star -------------------------------------------------------------------

static void InitStar(GameObject* star, const i32 rest[3], GameObject* companion)
{
    HolderStarArea* s = AreaOf<HolderStarArea>(star);
    std::memset(s, 0, sizeof *s);
    for (int k = 0; k < 3; k++) s->rest[k] = rest[k];
    s->companion = companion;
    s->companionSerial = companion ? companion->serial : 0;
    star->flagsA = 0x64;
    star->colour[0] = star->colour[1] = star->colour[2] = 0;
    std::memset(&star->visual, 0, sizeof(u32));
    star->typeMask = otm_AMBIENT;
    star->draw = cny_DrawHolderStar;
    star->behave = cny_UpdateHolderStar;
}

void cny_InitHolderStar(GameObject* star, GameObject* crystal)
{
    if (!star || !crystal) return;
    // The rest point lies 4505 above the crystal, and the first update pulls the crystal up to it.
    const i32 rest[3] = { crystal->pos[0], crystal->pos[1] + 4505, crystal->pos[2] };
    InitStar(star, rest, crystal);
}

void cny_InitCrystalHolder(GameObject* obj) { InitStar(obj, obj->pos, nullptr); }

HolderStarArea* cny_HolderStar(GameObject* star) { return AreaOf<HolderStarArea>(star); }

void cny_UpdateHolderStar(GameObject* star)
{
    // The pickup first: once the crystal is taken its record may already serve another object.
    if (inv_GetCount("CRYSTAL_BLUE") > 0) {
        star->flagsA |= ofa_REMOVED;
        return;
    }
    HolderStarArea* s = AreaOf<HolderStarArea>(star);
    star->pos[0] = s->rest[0];
    // Bobs up to 512 either side of the rest height. It starts from the stored rest point each
    // time, so the star can't drift.
    star->pos[1] = s->rest[1] + ang_Sin(i32(gFrameCounter)) / 8;
    star->pos[2] = s->rest[2];
    GameObject* c = s->companion;
    // The crystal may be gone or its record reused, so pointer, serial and removed flag are all
    // checked before its position is written.
    if (!c || c->serial != s->companionSerial || (c->flagsA & ofa_REMOVED)) return;
    for (int k = 0; k < 3; k++) c->pos[k] = star->pos[k];
}

void cny_DrawHolderStar(GameObject* star)
{
    const HolderStarArea* s = AreaOf<HolderStarArea>(star);
    Sprite* beam = anm_FindSprite("LIGHTNING_BLUE");
    static const i32 kWaves[3] = { 233, 334, 435 };
    const u32 fc = gFrameCounter;
    // One pass for each side, with three beams of different wave values between the same two
    // points. The near end follows the bobbing star while the far end hangs on the fixed rest
    // point, so the beams stretch and shrink with the bob.
    for (int side = -1; side <= 1; side += 2) {
        const i32 from[3] = { star->pos[0] + 512 * side, star->pos[1] + 1024, star->pos[2] };
        const i32 to[3] = { s->rest[0] + 3276 * side, s->rest[1], s->rest[2] };
        for (int b = 0; b < 3; b++)
            fx_DrawBeam(from, to, beam, 512, fc * 2, kWaves[b], 256, fc * 4, kWaves[b], 256, 0, nullptr, fc * 8,
                        kWaves[b], 256);
        scrfx_DrawGlowAt(from, 256, 32, 32, 128, 9, 3);
        scrfx_DrawGlowAt(from, 384, 64, 64, 128, 9, 3);
        scrfx_DrawGlowAt(to, 192, 32, 32, 128, 9, 3);
        scrfx_DrawGlowAt(to, 256, 64, 64, 128, 9, 3);
    }
}

// --- packets -----------------------------------------------------------------------------------

// One additive textured quad over the sprite's rectangle, corners in packet order, greys per corner.
static void PushAdditiveQuad(const ScreenXY xy[4], Sprite* sprite, const u8 rgb[4][3], int bucket)
{
    // A missing sprite or a depth outside the bucket table drops the quad quietly, so callers need
    // not check either.
    if (!sprite || bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    auto* g = reinterpret_cast<PrimGouraudTexQuad*>(ren_TakePrim(sizeof(PrimGouraudTexQuad)));
    if (!g) return;
    g->p.code = prm_GOURAUD_TEX_QUAD | prm_SEMI;
    g->p.r = rgb[0][0], g->p.g = rgb[0][1], g->p.b = rgb[0][2];
    g->rgb1 = { rgb[1][0], rgb[1][1], rgb[1][2], 0 };
    g->rgb2 = { rgb[2][0], rgb[2][1], rgb[2][2], 0 };
    g->rgb3 = { rgb[3][0], rgb[3][1], rgb[3][2], 0 };
    g->xy0 = { xy[0].sx, xy[0].sy };
    g->xy1 = { xy[1].sx, xy[1].sy };
    g->xy2 = { xy[2].sx, xy[2].sy };
    g->xy3 = { xy[3].sx, xy[3].sy };
    const u8 u0 = sprite->u, v0 = sprite->v, u1 = u8(sprite->u + sprite->width), v1 = u8(sprite->v + sprite->height);
    // Fixes the corner order for callers: top left, top right, bottom left, bottom right of the
    // sprite. Swapping the last two would twist the quad.
    g->uv0 = { u0, v0 }, g->uv1 = { u1, v0 }, g->uv2 = { u0, v1 }, g->uv3 = { u1, v1 };
    g->clut = u16(sprite->clutRow * 64);
    g->page = ren_PageWord(sprite->pageColumn + sprite->pageRow8, 1);
    ren_PushPrim(&g->p, bucket);
}

// Projects four world corners; the mean depth, or -1 when one is out of reach.
static i32 ProjectCorners(const i32 corners[4][3], ScreenXY xy[4], i32* lastDepth = nullptr)
{
    i64 sum = 0;
    for (int i = 0; i < 4; i++) {
        i32 sz = 0;
        // One corner that can't be projected rejects the whole quad.
        if (!ren_ProjectPoint(corners[i], 0, &xy[i], &sz)) return -1;
        sum += sz;
        // Overwritten for each corner, so after success it holds the depth of the fourth.
        if (lastDepth) *lastDepth = sz;
    }
    return i32(sum / 4);
}

static void Grey(u8 out[3], int level)
{
    out[0] = out[1] = out[2] = ren_Sat8(level);
}

// --- Talis and the Old One ---------------------------------------------------------------------

TalisRadar* cny_TalisRadar(GameObject* talis) { return reinterpret_cast<TalisRadar*>(talis->area.raw + sizeof(NpcArea)); }

// Reached from 0 in 120 unscaled steps of 128. Divided by 256 it gives a brightness of 60 at most.
constexpr i16 RADAR_FULL = 15360;

static void PlaceTalkMarker(GameObject* npc)
{
    // The marker is shared, so only the character being talked to may move it.
    if (gTalkPartner != npc || !gTalkMarker) return;
    for (int k = 0; k < 3; k++) gTalkMarker->pos[k] = npc->pos[k];
}

static void DrawRadarOverlay(int b)
{
    static const i32 kCornerShift[4] = { 0, -1024, -2048, 1024 };
    const i32 fc = i32(gFrameCounter);
    u8 rgb[4][3];
    // Each corner swings between 0 and 2 * b, at most 120, and the shifts put the corners at
    // different points of the wave so the brightness travels over the screen.
    for (int i = 0; i < 4; i++) Grey(rgb[i], b + b * ang_Sin(fc + kCornerShift[i]) / 4096);
    const i16 w = i16(gScreenWidth), top = 16, bottom = i16(gScreenHeight - 16);
    const ScreenXY xy[4] = { { 0, top }, { w, top }, { 0, bottom }, { w, bottom } };
    PushAdditiveQuad(xy, anm_FindSprite("RADAR_WAVE"), rgb, 32);
}

// Animation and talk marker run in every phase, the radar only while rising or falling. Rising
// holds at full strength and keeps drawing until the phase is changed from outside; falling turns
// itself off at 0.
void cny_UpdateTalis(GameObject* npc)
{
    npc_UpdateAnim(npc);
    PlaceTalkMarker(npc);
    TalisRadar* r = cny_TalisRadar(npc);
    if (r->phase != RADAR_RISING && r->phase != RADAR_FALLING) return;
    npc->flagsA = (npc->flagsA & ~ofa_SHADOW) | 0x2000064;
    if (r->phase == RADAR_RISING) {
        // The sum is compared as an int before it is narrowed, so the clamp acts before the 16-bit
        // field could overflow.
        r->strength = i16(r->strength + frm_Scale(128) > RADAR_FULL ? RADAR_FULL : r->strength + frm_Scale(128));
    } else {
        r->strength = i16(r->strength - frm_Scale(128) < 0 ? 0 : r->strength - frm_Scale(128));
        if (r->strength == 0) r->phase = RADAR_OFF;
    }
    const int b = r->strength / 256;
    npc->colour[0] = npc->colour[1] = npc->colour[2] = ren_Sat8(b * 3);
    DrawRadarOverlay(b);
}

void cny_DrawOldOneGlow(GameObject* npc)
{
    // Blue varies at random from 85 to 100 on each draw, which makes the glow flicker.
    scrfx_DrawGlowAt(npc->pos, 400, 10, 20, 100 - (mth_Rand() & 15), 9, 3);
}

void cny_UpdateOldOne(GameObject* npc)
{
    npc->draw = cny_DrawOldOneGlow;
    npc_UpdateAnim(npc);
    PlaceTalkMarker(npc);
}

// --- the lightning arc -------------------------------------------------------------------------

void cny_DrawDustRingSegment(const i32 pos[3], i32 r1, i32 r2, i32 h1, i32 h2, i32 a)
{
    const i32 corners[4][3] = {
        { pos[0] + r1 * ang_Sin(a) / 4096, pos[1] + h1, pos[2] + r1 * ang_Cos(a) / 4096 },
        { pos[0] + r1 * ang_Sin(a + 161) / 4096, pos[1] + h1, pos[2] + r1 * ang_Cos(a + 161) / 4096 },
        { pos[0] + r2 * ang_Sin(a) / 4096, pos[1] + h2, pos[2] + r2 * ang_Cos(a) / 4096 },
        { pos[0] + r2 * ang_Sin(a + 161) / 4096, pos[1] + h2, pos[2] + r2 * ang_Cos(a + 161) / 4096 },
    };
    ScreenXY xy[4];
    const i32 depth = ProjectCorners(corners, xy);
    if (depth < 0) return;
    static const u8 kRgb[4][3] = { { 140, 10, 50 }, { 140, 10, 50 }, { 140, 10, 50 }, { 140, 10, 50 } };
    PushAdditiveQuad(xy, anm_FindSprite("DUSTSTAR_YELLOW"), kRgb, depth / 8);
}

// A wider slice than cny_DrawDustRingSegment, 414 angle units, with its own colour. A fade of 0
// gives the full colour and 4096 gives black, which adds nothing to the picture.
void cny_DrawRingQuad(const i32 centre[3], i32 r1, i32 r2, i32 dy1, i32 dy2, i32 angle, i32 fade, int r, int g,
                      int b)
{
    const i32 a2 = angle + 414;
    const i32 corners[4][3] = {
        { centre[0] + i32(i64(r1) * ang_Sin(angle) / 4096), centre[1] + dy1,
          centre[2] + i32(i64(r1) * ang_Cos(angle) / 4096) },
        { centre[0] + i32(i64(r1) * ang_Sin(a2) / 4096), centre[1] + dy1, centre[2] + i32(i64(r1) * ang_Cos(a2) / 4096) },
        { centre[0] + i32(i64(r2) * ang_Sin(angle) / 4096), centre[1] + dy2,
          centre[2] + i32(i64(r2) * ang_Cos(angle) / 4096) },
        { centre[0] + i32(i64(r2) * ang_Sin(a2) / 4096), centre[1] + dy2, centre[2] + i32(i64(r2) * ang_Cos(a2) / 4096) },
    };
    ScreenXY xy[4];
    i32 last = 0;
    if (ProjectCorners(corners, xy, &last) < 0) return;
    const i32 keep = 4096 - fade;
    u8 rgb[4][3];
    for (auto& c : rgb) {
        c[0] = ren_Sat8(r * keep / 4096);
        c[1] = ren_Sat8(g * keep / 4096);
        c[2] = ren_Sat8(b * keep / 4096);
    }
    // Sorted by the depth of the fourth corner, not by the mean as in the other quads.
    PushAdditiveQuad(xy, anm_FindSprite("DUSTSTAR_YELLOW"), rgb, last / 8);
}

void cny_DrawArcQuad(const i32 from[3], const i32 to[3], Sprite* sprite, i32 w)
{
    const i32 corners[4][3] = {
        { from[0] - w, from[1], from[2] + w },
        { from[0] + w, from[1], from[2] - w },
        { to[0] - w, to[1], to[2] + w },
        { to[0] + w, to[1], to[2] - w },
    };
    ScreenXY xy[4];
    const i32 depth = ProjectCorners(corners, xy);
    if (depth < 0) return;
    static const u8 kRgb[4][3] = { { 200, 200, 200 }, { 200, 200, 200 }, { 0, 0, 0 }, { 0, 0, 0 } };
    // Ten buckets lower, towards the nearer quads. A mean depth under 80 makes the bucket negative
    // and the quad is dropped.
    PushAdditiveQuad(xy, sprite, kRgb, depth / 8 - 10);
}

void cny_EmitDustStar(const i32 pos[3], i32 height)
{
    // About one call in five goes on: 800 of 4096 values.
    if ((mth_Rand() & 4095) >= 800) return;
    Particle* p = prt_Create(1);
    if (!p) return;
    // The same offset goes to x and z, so the particles lie on a diagonal line through the centre,
    // up to 409 out on each axis.
    const i32 s = 409 * ang_Sin(mth_Rand()) / 4096;
    p->pos[0] = pos[0] + s;
    p->pos[1] = pos[1] + (mth_Rand() & 4095) * height / 4096;
    p->pos[2] = pos[2] + s;
    p->colour[0] = 200, p->colour[1] = 200, p->colour[2] = 240;
    p->life = 8000;
    p->fadeSpeed = 250;
    p->vx = p->vz = 0;
    p->vy = -40;
    p->sprite = anm_FindSprite("DUSTSTAR_BLUE");
    p->size = 20;
}

ArcEffectArea* cny_ArcEffect(GameObject* effect) { return AreaOf<ArcEffectArea>(effect); }

// Returns null when there is no object to start from or none can be created. The effect copies the
// position once and does not follow the object afterwards.
GameObject* cny_CreateArcEffect(int, GameObject* at)
{
    if (!at) return nullptr;
    GameObject* e = obj_Create(okd_EFFECT);
    if (!e) return nullptr;
    ArcEffectArea* a = cny_ArcEffect(e);
    std::memset(a, 0, sizeof *a);
    for (int k = 0; k < 3; k++) e->pos[k] = e->prevPos[k] = at->pos[k];
    e->flagsA |= ofa_CUTSCENE;
    a->height = 10240;
    a->endTime = 8000;
    // Needs the height set above; after the memset it would be a division by zero.
    for (i32& ph : a->phases) ph = mth_Rand() % a->height;
    e->behave = cny_UpdateArcEffect;
    return e;
}

// Advances the effect and draws it in the same call. With unscaled steps of 190 it passes 8000 on
// the 43rd update, which still draws before the effect is marked for removal.
void cny_UpdateArcEffect(GameObject* e)
{
    ArcEffectArea* a = cny_ArcEffect(e);
    a->progress += frm_Scale(190);
    // At least 1, because it is used as a divisor for the random phase below.
    const i32 height = a->height > 0 ? a->height : 1;
    for (i32& ph : a->phases) {
        // Falls from the full height towards 0 as progress grows, then jumps back. With height
        // 10240, a sum of 2048 gives r = 5120 and h = 1024; a sum of 3000 gives r = 2740, so h
        // would be negative.
        const i32 r = (4096 - ((a->progress + ph) & 4095)) * height / 4096;
        i32 h = r - 4096;
        if (h < 0) {
            // A segment whose lower edge reaches the ground gets a new random phase. Since the
            // phase also sets the angle, it moves to another place around the ring.
            ph = mth_Rand() % height;
            h = 0;
        }
        cny_DrawDustRingSegment(e->pos, 716, 512, r, h, ph * 8);
        if (a->progress > 1000) {
            // The outer radius is drawn anew each time, from 1638 to 4710, so this wider skirt
            // flickers.
            cny_DrawDustRingSegment(e->pos, 614, 1638 + mth_Rand() % (4710 - 1638 + 1), r, h, ph * 8);
            scrfx_DrawGlowAt(e->pos, 200, 50, 10, 60, 9, 3);
        }
    }
    const i32 top[3] = { e->pos[0], e->pos[1] + a->height, e->pos[2] };
    cny_DrawArcQuad(e->pos, top, anm_FindSprite("LIGHTNING_BLUE"), 512);
    cny_EmitDustStar(e->pos, a->height);
    if (a->progress >= a->endTime) e->flagsA |= ofa_REMOVED;
}
