// hero/cape.cpp — the hero's cape: its lift and swing, the drawn mesh; footstep dust.
#include "hero/cape.h"

#include "foundation/maths.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/object.h"

// Animates and draws the hero's cape as a blended mesh, and lays footstep dust. hero_UpdateCape
// turns the hero's speed and fall speed into gCapeLift and moves the phase gCapeSwing on;
// hero_DrawCape uses both to blend two key frames, ripple the result and push its triangles
// through the shared gTransformUnit. Drawing also writes: a side-on swing sets gCapeLift, and the
// next update starts from that value. gCapeAnim starts at -1, and while it is negative no cape is
// drawn. The dust runs on its own timer and shares no state with the cape.
i32 gCapeLift = CAPE_LIFT_START;
u32 gCapeSwing;
u32 gCapeColour = 0x01808080;
int gCapeModelSet;
int gCapeAnim = -1;
Sprite* gCapeSprite;
i32 gDustTimer = DUST_INTERVAL;
i32 gDustSide = 1024;

// A lift counts key frames in units of 4096: 4095 is frame 0 blended almost wholly into frame 1,
// and 5120 is frame 1 with a quarter (1024 / 4096) of frame 2.
constexpr i32 LIFT_RUNNING = 4095;
constexpr i32 LIFT_SIDE_SWING = 5120;
constexpr i32 CAPE_BACK = 204;
constexpr i32 CAPE_UP = 102;
constexpr i32 BUCKET_NEAR = 181;
constexpr int MAGIC_CAPE = 6;
constexpr u32 DUST_GROUND = 0x2;       // material flag
constexpr u8 DUST_ALLOWED_BYTE = 15;   // byte 19 of the landscape preset
constexpr u32 DUST_DECAL_FLAGS = 5;

static i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// --- lift and swing ---------------------------------------------------------------------------

void hero_UpdateCape()
{
    GameObject* hero = gHeroObject;
    if (!hero || gPauseListOpen || hero->freezeTimer || hero->holdTimer) return;
    i32 step = gFrameStep, a = frm_Scale(600), lift = gCapeLift;
    // The fall changes the lift first and the speed rules below work on that result, so both can
    // act in one update.
    if (hero->fallSpeed >= 1)
        lift = Clamp(lift + a, 0, CAPE_LIFT_MAX);
    else if (hero->fallSpeed < 0)
        lift = Clamp(lift - a, 0, CAPE_LIFT_MAX);
    if (hero->speed > 0) {
        // Forward movement settles the lift at 4095. With a step of 4096 it gains 256 an update
        // and arrives from 0 on the sixteenth; from above it comes down faster and stops there. A
        // lift of exactly 4096 is left alone.
        if (lift < LIFT_RUNNING)
            lift = lift + step / 16 > LIFT_RUNNING ? LIFT_RUNNING : lift + step / 16;
        else if (lift >= LIFT_RUNNING + 2)
            lift = lift - frm_Scale(400) < LIFT_RUNNING ? LIFT_RUNNING : lift - frm_Scale(400);
    } else if (hero->speed < 0) {
        lift = Clamp(lift - frm_Scale(400), 0, CAPE_LIFT_MAX);
    } else if (hero->fallSpeed == 0) {
        lift = Clamp(lift - frm_Scale(lift <= 4096 ? 256 : 300), 0, CAPE_LIFT_MAX);
    }
    gCapeLift = lift;
    // The swing quickens with the lift: for a step of 4096 the phase gains 64 at lift 0 and 255 +
    // 64 = 319 at lift 4095.
    gCapeSwing += (u32)((((i64)lift / 16 + 64) * step) >> 12);
}

// --- the mesh -----------------------------------------------------------------------------

static const ModelAnim* CapeAnim()
{
    // Set and animation numbers are held against the level header's counts before any pointer is
    // formed. An animation without frames also gives null, because KeyFrame would clamp to frame
    // -1.
    if (!gLevelHeader || !gModelAnimSets || !gModelAnims || !gModelFrames || gCapeAnim < 0) return nullptr;
    if (gCapeModelSet < 0 || (u32)gCapeModelSet >= gLevelHeader->modelAnimSetCount) return nullptr;
    const ModelAnimSet* set = reinterpret_cast<const ModelAnimSet*>(gModelAnimSets) + gCapeModelSet;
    if (gCapeAnim >= set->animCount || (u32)set->firstAnim + gCapeAnim >= gLevelHeader->modelAnimCount) return nullptr;
    const ModelAnim* a = reinterpret_cast<const ModelAnim*>(gModelAnims) + set->firstAnim + gCapeAnim;
    return a->frameCount ? a : nullptr;
}

// The vertices of one key frame; a frame past the last counts as the last.
static const u8* KeyFrame(const ModelAnim* a, int frame)
{
    // With two key frames a lift of 5120 asks for frames 1 and 2 and gets frame 1 twice, so the
    // cape rests in its last pose instead of running into the next animation's frames.
    if (frame >= a->frameCount) frame = a->frameCount - 1;
    if ((u32)a->firstFrame + frame >= gLevelHeader->keyFrameCount) return nullptr;
    return ren_FrameVertices(reinterpret_cast<const ModelFrame*>(gModelFrames) + a->firstFrame + frame);
}

// Joins two bytes, low byte first; the cast to i16 brings back the sign of negative coordinates.
static i32 Coord(const u8* p, int axis) { return (i16)(p[2 * axis] | p[2 * axis + 1] << 8); }

// The cape's heading: the body's view snapped to one of eight directions about the camera.
static int CapeHeading(const GameObject* hero)
{
    // 1792 is half a circle (2048) less half a step (256), so the mask rounds to the nearest of
    // eight directions: with the camera at 0, body yaws 1792 to 2303 all give 0. The result points
    // away from the body's yaw.
    int relative = ((int)gHeroBody->yaw - 1792 + gCameraHeading) & 0xE00;
    int heading = relative - gCameraHeading;
    if (hero->state == hst_PUSH) heading += (gHeroBody->flagsB & ofb_MIRRORED) ? -1024 : 1024;
    if ((hero->state == hst_ATTACK || hero->state == hst_SWING) && (relative == 1024 || relative == 3072))
        gCapeLift = LIFT_SIDE_SWING;   // the cape flies up during a side-on swing
    return heading;
}

static void PlaceCape(const GameObject* hero, int heading)
{
    Matrix m = {};
    gm_MakeRotMatrixY(-heading, &m);
    gm_RotateMatrixX(-1024 - (int)hero->pitch, &m);
    gm_RotateMatrixZ(hero->roll, &m);
    // A scale of 256 is full size; times 16 it becomes the matrix unit 4096.
    if (hero->scale[0] != 256 || hero->scale[1] != 256) {
        const i32 s[3] = { hero->scale[0] * 16, hero->scale[1] * 16, 4096 };
        mth_ScaleMatrix(s, &m);
    }
    const SinCos& sc = ang_SinCos(heading);
    // The heading is opposite to the body's yaw, so a step forward along it lands behind the hero.
    m.t[0] = (i32)((i64)hero->pos[0] + sc.sin * CAPE_BACK / 4096 - gCameraFocus[0]);
    m.t[1] = (i32)((i64)hero->pos[1] + CAPE_UP - gCameraFocus[1]);
    m.t[2] = (i32)((i64)hero->pos[2] - sc.cos * CAPE_BACK / 4096 - gCameraFocus[2]);
    Matrix view = gViewMatrix;
    // The focus is already taken off m.t, so the view keeps its rotation and the depth offset but
    // no sideways shift.
    view.t[0] = view.t[1] = 0, view.t[2] = gDepthOffset;
    mth_ComposeMatrix(&view, &m, &gTransformUnit.R);
}

// Key frames blended by the lift, the lower cape rippled by the swing.
static int BlendVertices(const ModelAnim* a, const AnimModel* model, ShortVector* out)
{
    const u8* base = KeyFrame(a, 0);
    // The high bits of the lift pick the frame pair and the low 12 the weight: 6144 is halfway
    // (2048) between frames 1 and 2.
    const u8* from = KeyFrame(a, gCapeLift >> 12);
    const u8* to = KeyFrame(a, (gCapeLift >> 12) + 1);
    if (!base || !from || !to) return 0;
    int n = model->vertexCount;
    if (!gLevelHeader || (u32)a->firstFrame + a->frameCount > gLevelHeader->keyFrameCount) return 0;
    i32 w = gCapeLift & 0xFFF;
    i32 dirY, dirZ;
    // The ripple's direction turns with the lift: along z at 0, tilting towards y as it rises.
    // Above 4096 it has double strength and turns on from z to y.
    if (gCapeLift <= 4096) {
        dirY = ang_Sin(gCapeLift / 10);
        dirZ = ang_Cos(gCapeLift / 10);
    } else {
        dirY = 2 * ang_Cos(gCapeLift / 4);
        dirZ = 2 * ang_Sin(gCapeLift / 4);
    }
    for (int v = 0; v < n; v++) {
        i32 p[3];
        for (int k = 0; k < 3; k++) {
            i32 p0 = Coord(from + 8 * v, k), p1 = Coord(to + 8 * v, k);
            p[k] = p0 + (((p1 - p0) * w) >> 12);
        }
        i32 restY = Coord(base + 8 * v, 1), restX = Coord(base + 8 * v, 0);
        // The ripple starts from nothing at -1024 and grows with the distance below it, so no seam
        // shows: at -3072 a full sine of 4096 gives 4096 * -2048 / 65536 = -128.
        if (restY < -1024) {
            i32 s = ang_Sin((u32)(restY + 3 * restX + (i32)gCapeSwing));
            i32 ripple = (i32)(((i64)s * (restY + 1024)) / 65536);
            p[1] += ripple * dirY / 4096;
            p[2] += ripple * dirZ / 4096;
        }
        out[v] = { (i16)p[0], (i16)p[1], (i16)p[2], 0 };
    }
    return n;
}

static void PushTriangle(const AnimTri& t, const ShortVector* verts, int count, int bucket, u8 code, int uShift)
{
    // An index beyond the blended vertices would read stale pool data, so the triangle is dropped.
    for (u16 v : t.verts)
        if (v >= count) return;
    TransformUnit& tu = gTransformUnit;
    tu.V0 = verts[t.verts[0]], tu.V1 = verts[t.verts[1]], tu.V2 = verts[t.verts[2]];
    mth_ProjectTriangle();
    bool front = ren_ScreenArea(tu.SXY0, tu.SXY1, tu.SXY2) >= 0;
    u32 colour = gCapeColour;
    // The inner side gets a quarter of the light (0x80 becomes 0x20) and lies four buckets further
    // back, behind the outer side.
    if (!front) {
        colour = ((colour & 0xFF) >> 2) | (((colour >> 8) & 0xFF) >> 2) << 8 | (((colour >> 16) & 0xFF) >> 2) << 16;
        bucket += 4;
    }
    Prim* p = ren_PrimAt(gPrimWrite, (int)sizeof(PrimGouraudTexTri));
    // Without a primitive the triangle is left out and gPrimWrite stays put; it advances only
    // after a push.
    if (!p) return;
    auto* g = reinterpret_cast<PrimGouraudTexTri*>(p);
    *g = PrimGouraudTexTri{};
    const ScreenXY xy[3] = { tu.SXY0, tu.SXY1, tu.SXY2 };
    const i16 dx = gHeroAttachOffsets[1][0], dy = gHeroAttachOffsets[1][1];
    PrimXY* corners[3] = { &g->xy0, &g->xy1, &g->xy2 };
    for (int k = 0; k < 3; k++) *corners[k] = { (i16)(xy[k].sx + dx), (i16)(xy[k].sy + dy) };
    const u8* uv[3] = { t.uv0, t.uv1, t.uv2 };
    PrimUV* uvs[3] = { &g->uv0, &g->uv1, &g->uv2 };
    for (int k = 0; k < 3; k++) *uvs[k] = { (u8)(uv[k][0] + uShift), uv[k][1] };
    g->clut = t.clut;
    g->page = t.page;
    g->p.r = (u8)colour, g->p.g = (u8)(colour >> 8), g->p.b = (u8)(colour >> 16);
    g->rgb1 = g->rgb2 = { g->p.r, g->p.g, g->p.b, 0 };
    g->p.code = code;
    const i32 sz[3] = { tu.SZ1, tu.SZ2, tu.SZ3 };
    for (int k = 0; k < 3; k++) g->depth[k] = (u16)sz[k];
    ren_PushPrim(p, bucket);
    gPrimWrite += sizeof(PrimGouraudTexTri);
}

void hero_DrawCape()
{
    GameObject* hero = gHeroObject;
    if (gHeroInsectForm || !hero || !gHeroBody || !gHeroHead || !(gHeroHead->flagsB & ofb_VISIBLE)) return;
    const ModelAnim* anim = CapeAnim();
    if (!anim || gCapeModelSet >= ANIM_MODEL_TABLE_SIZE || !gAnimModels[gCapeModelSet]) return;
    const AnimModel* model = gAnimModels[gCapeModelSet];
    // The blended vertices are written into the shared pool, so the model must fit in it.
    if (!gAnimVertexPool || model->vertexCount > gLevelHeader->animVertexPoolSize) return;

    // Must run before BlendVertices: it may raise gCapeLift, which chooses the key frames.
    int heading = CapeHeading(hero);
    int bucket = gHeroHead->screen[2] + 1;   // just behind the head
    // The + 4 leaves room for the bucket shift of back faces in PushTriangle.
    if (bucket < BUCKET_NEAR || bucket + 4 >= DEPTH_BUCKET_COUNT) return;
    auto* verts = reinterpret_cast<ShortVector*>(gAnimVertexPool);
    int count = BlendVertices(anim, model, verts);
    if (!count) return;

    // The transform unit is shared, so its matrix is put back after the last triangle.
    Matrix saved = gTransformUnit.R;
    PlaceCape(hero, heading);
    u8 code = (hero->flagsA & ofa_SEMI) ? prm_GOURAUD_TEX_TRI | prm_SEMI : prm_GOURAUD_TEX_TRI;
    // The right half of the cape texture holds a second look, reached by moving u by half the
    // width.
    int uShift = (hero_Protection() == MAGIC_CAPE && gCapeSprite) ? gCapeSprite->width / 2 : 0;
    const auto* tris = reinterpret_cast<const AnimTri*>(reinterpret_cast<const u8*>(model) + model->tris);
    for (int i = 0; i < model->triCount; i++) PushTriangle(tris[i], verts, count, bucket, code, uShift);
    gTransformUnit.R = saved;
}

// --- footstep dust ------------------------------------------------------------------------

void hero_SpawnDust(int rate)
{
    GameObject* hero = gHeroObject;
    if (!hero || !gWaterPreset || !gWaterPreset->params[DUST_ALLOWED_BYTE]) return;
    // Dust needs the hero exactly on the ground. The mask keeps the material index in range, which
    // relies on CELL_TYPES being a power of two.
    if (hero->pos[1] != hero->ground || !(gCellTypes[hero->material & (CELL_TYPES - 1)].flags & DUST_GROUND)) return;
    if (gHeroControl.riding || (hero->flagsB & ofb_OWNGROUND)) return;
    // At a step of 4096 and rate 8 each call takes 8 off: nine calls bring 72 to 0 and the tenth,
    // going below 0, lays the mark.
    gDustTimer -= (i32)(((i64)gFrameStep * rate) >> 12);
    if (gDustTimer >= 0) return;
    gDustTimer = DUST_INTERVAL;
    // The side changes sign with each mark, so marks fall 256 units to the left and right of the
    // hero in turn, like feet.
    int heading = hero->yaw - gDustSide;
    gDustSide = -gDustSide;
    const SinCos& sc = ang_SinCos(heading);
    // The decal module lays it 245 above the point it is given: above the hero's feet.
    const i32 at[3] = { hero->pos[0] + sc.sin * 256 / 4096, hero->pos[1], hero->pos[2] - sc.cos * 256 / 4096 };
    Decal* d = dcl_Create(at, gHeroDustSprite, hero->yaw, 204, 409, DUST_DECAL_FLAGS);
    if (!d) return;
    d->life = 2048;
    d->colour[0] = 0x20, d->colour[1] = 0x20, d->colour[2] = 0x10;
    d->blend = 0x02;
}
