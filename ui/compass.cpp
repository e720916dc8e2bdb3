// ui/compass.cpp — the HUD's 3-D compass and radar, drawn with their own matrices through the
// transform unit, and the fading letterbox bars of cut-scenes.
#include "ui/compass.h"

#include <cstdint>
#include <cstring>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/object.h"

// Bit 0 is the hero, bit 1 the creatures.
const RadarSymbol gRadarSymbols[RADAR_SYMBOL_ROWS] = {
    { 1, 0, 128, 0 }, { 2, 128, 0, 0 }, { 4, 0, 128, 128 }, { 0, 64, 0, 64 }, { 0, 128, 32, 128 }, { 0, 64, 0, 0 },
    { 0, 128, 0, 0 }, { 0, 0, 48, 0 },  { 0, 0, 128, 0 },   { 0, 0, 0, 64 },  { 0, 32, 32, 128 },
};

// DrawRadar takes 16 off per frame step of 4096, so 320 lasts 20 such steps.
i32 gRadarTimer;
// DrawRadar sets the direction from the timer and the HUD's visibility, then returns it to 0 when
// a fade runs past its end.
i32 gRadarState;
// Both fades start at gone, so the compass and radar must fade in before they are drawn.
CompassState gCompass = [] {
    CompassState c{};
    c.fade = c.radarFade = HUD_FADE_GONE;
    return c;
}();

namespace {

// Relies on being at or above MODEL_TABLE_SIZE, so that Model() turns it into null.
constexpr u16 NO_MODEL = 0xFFFF;

i32 Clamp(i64 v, i32 lo, i32 hi) { return i32(v < lo ? lo : v > hi ? hi : v); }

// The sheet holds five cells side by side, and the cell drawn is one texel narrower than its slot:
// a width of 80 gives 15. Without a sprite it is 0, and a width under 5 gives -1, which
// hud_InitCompass clamps.
int SymbolSize() { return gCompass.symbols ? gCompass.symbols->width / 5 - 1 : 0; }

// One bucket spans 8 units of depth beyond near: depth 1500 with near 700 gives 100. Anything
// outside the table lands in the first or last bucket.
i32 Bucket(i32 depth, i32 near) { return i32(Clamp(i32((depth - near) / 8), 0, DEPTH_BUCKET_COUNT - 1)); }

const RigidModel* Model(u16 id) { return id < MODEL_TABLE_SIZE ? gRigidModels[id] : nullptr; }

// Replaces the matrix in the transform unit, so it must come before the projections that use it.
// hud_DrawCompassRadarBars puts the camera's back at the end.
void SetMatrix(int rotX, int rotY, i32 tx, i32 ty, i32 tz)
{
    Matrix m{};
    gm_MakeRotMatrixX(rotX, &m);
    gm_RotateMatrixY(rotY, &m);
    gm_RotateMatrixZ(0, &m);
    m.t[0] = tx, m.t[1] = ty, m.t[2] = tz;
    gTransformUnit.R = m;
}

// Each corner of a wave face: its texels ripple with the animation timer.
void Ripple(PrimUV& uv, const MeshVertex& v)
{
    // The phase depends on x and z only, so polygons sharing a vertex shift its texels alike. The
    // product is 64-bit to avoid overflow.
    int a = int((i64(v.x) * v.z + gAnimTimer) & 4095);
    uv.u = u8(uv.u + (ang_Sin(a) >> 9));
    uv.v = u8(uv.v + (ang_Cos(a) >> 9));
}

// Leaves the corners in SXY0..SXY2 and the depths in SZ1..SZ3, which PushTri reads directly. No
// other projection may come between the two.
void Project3(const MeshVertex* verts)
{
    TransformUnit& tu = gTransformUnit;
    tu.V0 = { verts[0].x, verts[0].y, verts[0].z, 0 };
    tu.V1 = { verts[1].x, verts[1].y, verts[1].z, 0 };
    tu.V2 = { verts[2].x, verts[2].y, verts[2].z, 0 };
    mth_ProjectTriangle();
}

// A gouraud textured triangle of grey 128 from the projected corners; its bucket, or -1.
i32 PushTri(const MeshTri& t, i32 near, bool ripple)
{
    TransformUnit& tu = gTransformUnit;
    i32 b = Bucket(ren_TriBucket(tu.SZ1, tu.SZ2, tu.SZ3), near);
    Prim* p = ren_TakePrim(sizeof(PrimGouraudTexTri));
    // No room for the primitive: nothing is queued, and -1 tells the caller there is no bucket.
    if (!p) return -1;
    auto* g = reinterpret_cast<PrimGouraudTexTri*>(p);
    g->xy0 = { tu.SXY0.sx, tu.SXY0.sy };
    g->xy1 = { tu.SXY1.sx, tu.SXY1.sy };
    g->xy2 = { tu.SXY2.sx, tu.SXY2.sy };
    g->uv0 = { t.uv0[0], t.uv0[1] };
    g->uv1 = { t.uv1[0], t.uv1[1] };
    g->uv2 = { t.uv2[0], t.uv2[1] };
    // Offsets the texture coordinates just stored, so it has to follow them.
    if (ripple) Ripple(g->uv0, t.verts[0]), Ripple(g->uv1, t.verts[1]), Ripple(g->uv2, t.verts[2]);
    g->clut = t.clut;
    g->page = t.page;
    p->r = p->g = p->b = 128;
    g->rgb1 = { 128, 128, 128, 0 };
    g->rgb2 = { 128, 128, 128, 0 };
    p->code = prm_GOURAUD_TEX_TRI;
    ren_PushPrim(p, b);
    return b;
}

i32 PushQuad(const MeshQuad& q, i32 near, bool ripple)
{
    TransformUnit& tu = gTransformUnit;
    Project3(q.verts);
    // Copied out now because projecting the fourth corner overwrites SXY0 and SZ1.
    ScreenXY xy[4] = { tu.SXY0, tu.SXY1, tu.SXY2, {} };
    i32 sz[4] = { tu.SZ1, tu.SZ2, tu.SZ3, 0 };
    tu.V0 = { q.verts[3].x, q.verts[3].y, q.verts[3].z, 0 };
    mth_ProjectVertex();
    xy[3] = tu.SXY0, sz[3] = tu.SZ1;
    i32 b = Bucket(ren_QuadBucket(sz[0], sz[1], sz[2], sz[3]), near);
    Prim* p = ren_TakePrim(sizeof(PrimGouraudTexQuad));
    if (!p) return -1;
    auto* g = reinterpret_cast<PrimGouraudTexQuad*>(p);
    g->xy0 = { xy[0].sx, xy[0].sy };
    g->xy1 = { xy[1].sx, xy[1].sy };
    g->xy2 = { xy[2].sx, xy[2].sy };
    g->xy3 = { xy[3].sx, xy[3].sy };
    g->uv0 = { q.uv0[0], q.uv0[1] };
    g->uv1 = { q.uv1[0], q.uv1[1] };
    g->uv2 = { q.uv2[0], q.uv2[1] };
    g->uv3 = { q.uv3[0], q.uv3[1] };
    if (ripple)
        Ripple(g->uv0, q.verts[0]), Ripple(g->uv1, q.verts[1]), Ripple(g->uv2, q.verts[2]), Ripple(g->uv3, q.verts[3]);
    g->clut = q.clut;
    g->page = q.page;
    p->r = p->g = p->b = 128;
    g->rgb1 = g->rgb2 = g->rgb3 = { 128, 128, 128, 0 };
    p->code = prm_GOURAUD_TEX_QUAD;
    ren_PushPrim(p, b);
    return b;
}

const MeshTri* Tris(const RigidModel* m)
{
    // The model stores its triangles as a byte offset from its own start, hence the byte pointer.
    return reinterpret_cast<const MeshTri*>(reinterpret_cast<const u8*>(m) + m->tris);
}
const MeshQuad* Quads(const RigidModel* m)
{
    return reinterpret_cast<const MeshQuad*>(reinterpret_cast<const u8*>(m) + m->quads);
}

// The radar's models, without a back-face test; the bucket of the last polygon, or -1.
i32 DrawRadarModel(const RigidModel* m, i32 near, bool ripple)
{
    // Quads follow triangles, so a quad's bucket wins when there are any. A missing or empty model
    // gives -1, and so does a last polygon that found no room.
    i32 b = -1;
    if (!m) return b;
    for (int i = 0; i < m->triCount; i++) {
        Project3(Tris(m)[i].verts);
        b = PushTri(Tris(m)[i], near, ripple);
    }
    for (int i = 0; i < m->quadCount; i++) b = PushQuad(Quads(m)[i], near, ripple);
    return b;
}

// A step of 4096 moves the fade by 16, so going from 0 to 128 takes eight such steps. The clamp
// lets callers ask for the same direction every frame.
void StepFade(i32* fade, bool out, i32 s)
{
    *fade += out ? s * 16 / 4096 : -(s * 16 / 4096);
    *fade = Clamp(*fade, 0, HUD_FADE_GONE);
}

void SpringHeading(i32 s)
{
    CompassState& c = gCompass;
    i16 a = i16(gCameraHeading);
    // At rest and already aligned, so there is nothing to do.
    if (c.speed == 0 && c.heading == a) return;
    i16 d;
    mth_GetAngleDiff(c.heading, a, &d);
    int v = c.speed;
    // Snaps once slow and close, which ends the swing instead of letting it hunt around the
    // target.
    if ((v < 0 ? -v : v) < 80 && (d < 0 ? -d : d) < 16) {
        c.heading = a, c.speed = 0;
        return;
    }
    // Friction takes 24 per full step off the speed and stops at zero, so it cannot reverse the
    // motion.
    int brake = s * 24 / 4096;
    v = v > 0 ? (v > brake ? v - brake : 0) : (v < -brake ? v + brake : 0);
    if (d != 0) {
        // A positive d lowers the speed, a negative one raises it. The pull of 48 against the
        // friction of 24 gains 24 towards the camera's heading but brakes by 72 when swinging
        // away, which damps the spring.
        v += d < 0 ? s * 48 / 4096 : -(s * 48 / 4096);
        v = Clamp(v, -448, 448);
        // At the top speed of 448 a full step turns the compass by 448 / 5 = 89 units.
        c.heading = i16(c.heading + (v / 5) * s / 4096);
    }
    c.speed = i16(v);
}

void DrawCompass(i32 s)
{
    CompassState& c = gCompass;
    // Without the item, the fade and the heading both stand still.
    if (!c.compass || c.compass->count == 0) return;
    StepFade(&c.fade, !gHudVisible || (gGameMode & mode_MENU), s);
    // Runs even while the compass is faded out, so it keeps following the camera and reappears
    // near the right heading.
    SpringHeading(s);
    const RigidModel* m = Model(c.windrose);
    if (c.fade >= HUD_FADE_GONE || !m) return;
    // The fade is a change of depth: z is 225 * 64 = 14400 when fully shown and falls to 6272 at
    // fade 127. Since x and y stay fixed, perspective carries the compass away from the centre of
    // projection.
    SetMatrix(-1536, 2048 - c.heading, 4000, -2880, (225 - c.fade) * 64);
    for (int i = 0; i < m->triCount; i++) {
        const MeshTri& t = Tris(m)[i];
        Project3(t.verts);
        const TransformUnit& tu = gTransformUnit;
        // Uses the corners still in the transform unit from Project3. A zero area is skipped too.
        if (ren_ScreenArea(tu.SXY0, tu.SXY1, tu.SXY2) <= 0) continue;   // facing away
        PushTri(t, 700, false);
    }
}

// The approximate planar distance of the game's fast length.
i32 PlanarDistance(const GameObject* o)
{
    // Widened before subtracting, so distant positions cannot overflow.
    i64 dx = i64(o->pos[0]) - gCameraFocus[0], dz = i64(o->pos[2]) - gCameraFocus[2];
    dx = dx < 0 ? -dx : dx, dz = dz < 0 ? -dz : dz;
    i64 a = dx > dz ? dx : dz, b = dx > dz ? dz : dx;
    i64 b2 = b + b / 2;
    // For 4000 and 3000, b2 is 4500 and the sum is 70 - 31 - 125 + 4000 + 1125 = 5039, against a
    // true 5000.
    i64 d = b2 / 64 - a / 128 - a / 32 + a + b2 / 4;
    return i32(d > INT32_MAX ? INT32_MAX : d);
}

void DrawSymbols(i32 b)
{
    CompassState& c = gCompass;
    if (!c.symbols || !gHeroObject) return;
    TransformUnit& tu = gTransformUnit;
    // DrawRadar's matrix is still loaded, so the model origin projects to the radar's centre.
    tu.V0 = { 0, 0, 0, 0 };
    mth_ProjectVertex();
    int size = SymbolSize(), half = size / 2;
    i32 cx = tu.SXY0.sx - half, cy = tu.SXY0.sy - half;
    // A second point on the x axis gives k, the scale from world offsets to the screen.
    tu.V0 = { 25000, 0, 0, 0 };
    mth_ProjectVertex();
    i32 k = tu.SXY0.sx / 2;
    // The heading plus a quarter turn, wrapped to 0..4095, so the symbols turn with the camera.
    int q = (gCameraHeading + 1024) & 4095;
    i64 S = ang_Sin(q), C = ang_Cos(q);
    for (int i = 0; i < gActiveCount; i++) {
        const GameObject* o = gActiveObjects[i];
        if (!o || !(o->typeMask & RADAR_TYPE_MASK)) continue;
        // An object with a zero range is measured here instead of through camDist.
        i32 d = o->range ? o->camDist : PlanarDistance(o);
        if (d >= RADAR_RANGE) continue;
        // The lowest type bit picks the row: bits 1 and 4 together use row 1. The mask test above
        // keeps zero away from __builtin_ctz, whose result would be undefined, and limits the row
        // to 0..10.
        const RadarSymbol& row = gRadarSymbols[__builtin_ctz(o->typeMask & RADAR_TYPE_MASK)];
        // Strength falls below 256 beyond a distance of 18432. At 22528, t is 4096 / 32 = 128.
        i32 t = (RADAR_RANGE - d) / 32;
        int r = row.r, g = row.g, bl = row.b;
        if (t < 256) {
            // Random flicker for the far zone: 128 becomes 96..159 before it scales the colour.
            t = Clamp(t - 32 + (mth_Rand() & 63), 0, 256);
            r = r * t >> 8, g = g * t >> 8, bl = bl * t >> 8;
        } else {
            t = 256;
        }
        i64 rx = i64(o->pos[0]) - gHeroObject->pos[0], rz = i64(o->pos[2]) - gHeroObject->pos[2];
        // An object exactly at the hero's position is not scattered.
        if (rx != 0 || rz != 0) {
            // The scatter grows as the signal weakens: none at t = 256, and -128..127 at t = 128.
            rx += (((mth_Rand() & 511) - 256) * (256 - t)) >> 8;
            rz += (((mth_Rand() & 511) - 256) * (256 - t)) >> 8;
        }
        i64 x = cx - ((((S * rx + C * rz) >> 16) * k) >> 14) - half;
        i64 y = cy + ((((C * rx - S * rz) >> 16) * k) >> 14) - half;
        Prim* p = ren_TakePrim(sizeof(PrimSprite));
        if (!p) continue;
        auto* sp = reinterpret_cast<PrimSprite*>(p);
        const Sprite& cell = c.cells[row.symbol];
        sp->xy = { i16(x), i16(y) };
        sp->uv = { cell.u, cell.v };
        sp->clut = u16(cell.clutRow * 64);
        sp->width = cell.width, sp->height = cell.height;
        p->r = u8(r), p->g = u8(g), p->b = u8(bl);
        p->code = prm_SPRITE | prm_SEMI;
        // One bucket nearer than the wave's last polygon.
        ren_PushPrim(p, b - 1);
    }
    // The sprites set no texture page themselves, so their bucket gets one here.
    ren_PushDrawMode(b - 1, ren_PageWord(anm_SpriteTexture(c.symbols), 1));
}

void DrawRadar(i32 s)
{
    CompassState& c = gCompass;
    // While the HUD is hidden the radar fades out but the timer is not counted down, so the radar
    // comes back with the HUD if time is left.
    if (!gHudVisible || (gGameMode & (mode_CONVERSATION | mode_MENU))) {
        gRadarState = 1;
    } else if (gRadarTimer != 0) {
        gRadarTimer -= s * 16 / 4096;
        if (gRadarTimer <= 0)
            gRadarTimer = 0, gRadarState = 1;
        else
            gRadarState = -1;
    }
    if (gRadarState == -1) {
        c.radarFade -= s * 16 / 4096;
        // The fade may be 0 while the timer still runs. The next frame sets the state to -1 again,
        // and this line absorbs it.
        if (c.radarFade < 0) c.radarFade = 0, gRadarState = 0;
    } else if (gRadarState == 1) {
        c.radarFade += s * 16 / 4096;
        if (c.radarFade > HUD_FADE_GONE) c.radarFade = HUD_FADE_GONE, gRadarState = 0;
    }
    if (c.radarFade >= HUD_FADE_GONE) return;
    SetMatrix(-1024, 2048, 4440, 3000, (250 - c.radarFade) * 64);
    DrawRadarModel(Model(c.radarRing), 970, false);
    // The wave must come after the ring because its bucket, not the ring's, places the symbols.
    i32 b = DrawRadarModel(Model(c.radarWave), 842, true);
    c.lastBucket = b;
    // The symbols go to bucket b - 1, so b has to be at least 2. This also covers the -1 of a
    // missing wave model.
    if (b > 1) DrawSymbols(b);
}

// A full-width gouraud band from grey `top` at row y0 to grey `bottom` at row y1.
void PushBand(i32 y0, i32 y1, int top, int bottom)
{
    Prim* p = ren_TakePrim(sizeof(PrimGouraudQuad));
    if (!p) return;
    auto* g = reinterpret_cast<PrimGouraudQuad*>(p);
    // The corners run in rows, left then right, top before bottom, not around the outline.
    g->xy0 = { 0, i16(y0) };
    g->xy1 = { i16(gScreenWidth), i16(y0) };
    g->xy2 = { 0, i16(y1) };
    g->xy3 = { i16(gScreenWidth), i16(y1) };
    p->r = p->g = p->b = u8(top);
    g->rgb1 = { u8(top), u8(top), u8(top), 0 };
    g->rgb2 = g->rgb3 = { u8(bottom), u8(bottom), u8(bottom), 0 };
    p->code = prm_GOURAUD_QUAD | prm_SEMI;
    // Shares bucket 9 with PushBar, so the one draw mode pushed in DrawBars serves both.
    ren_PushPrim(p, 9);
}

void PushBar(i32 y, i32 h, int c)
{
    Prim* p = ren_TakePrim(sizeof(PrimRect));
    if (!p) return;
    auto* r = reinterpret_cast<PrimRect*>(p);
    r->xy = { 0, i16(y) };
    r->width = i16(gScreenWidth), r->height = i16(h);
    p->r = p->g = p->b = u8(c);
    p->code = prm_RECT | prm_SEMI;
    ren_PushPrim(p, 9);
}

void DrawBars(i32 s)
{
    CompassState& c = gCompass;
    // The level moves by 256 per full step, so the bars need 16 of them to open or close.
    c.barLevel = Clamp(c.barLevel + (gCutSceneBars ? s * 256 / 4096 : -(s * 256 / 4096)), 0, 4095);
    if (!c.barLevel) return;
    // Maps 0..4095 to 0..255, so it fits a colour byte.
    int grey = c.barLevel / 16;
    // On a 240-line screen each bar is 24 lines high and its soft edge 2.
    i32 H = gScreenHeight, bh = H / 10, band = H / 100;
    PushBar(0, bh, grey);
    PushBar(H - bh, bh, grey);
    // Grey at the bar's edge falls to 0 towards the picture. The lower band below mirrors it.
    PushBand(bh, bh + band, grey, 0);
    PushBand(H - bh - band, H - bh, 0, grey);
    ren_PushDrawMode(9, ren_PageWord(0, 2));
}

}   // namespace

// The level's id of a model, or none when the level lacks it.
static u16 FindModel(const char* name)
{
    // The table ends at its first null name. ren_FindModel is asked only for a name found here.
    for (int i = 0; i < MODEL_TABLE_SIZE && gModelNames[i]; i++)
        if (std::strncmp(gModelNames[i], name, MODEL_NAME_SIZE) == 0) return ren_FindModel(name);
    return NO_MODEL;
}

void hud_InitCompass()
{
    CompassState& c = gCompass;
    c.windrose = FindModel("WINDROSE");
    c.radarRing = FindModel("RADAR_RING");
    c.radarWave = FindModel("RADAR_WAVE");
    c.symbols = anm_FindSprite("RADARSYMBOLS");
    // Keeps the pointer rather than the count, so DrawCompass sees the item's current count each
    // frame.
    c.compass = inv_FindItem("COMPASS");
    // Cells start a full fifth apart but are drawn one texel narrower: a sheet 80 wide gives
    // starts of 0, 16, 32, 48 and 64 and a size of 15.
    int size = SymbolSize(), step = c.symbols ? c.symbols->width / 5 : 0;
    for (int k = 0; k < 5; k++) {
        c.cells[k] = c.symbols ? *c.symbols : Sprite{};
        c.cells[k].u = u8(c.cells[k].u + k * step);
        // A negative size has to become 0 here, because as a u8 it would turn into 255.
        c.cells[k].width = u8(size < 0 ? 0 : size);
        c.cells[k].height = u8(size < 0 ? 0 : size);
    }
}

void hud_DrawCompassRadarBars()
{
    const i32 s = gFrameStep;
    if (gHeroObject) {
        DrawCompass(s);
        DrawRadar(s);
    }
    // Runs without a hero as well, so the bars can still close.
    DrawBars(s);
    // The compass and radar overwrote the transform unit's matrix, and later drawing expects the
    // camera's.
    gTransformUnit.R = gViewMatrix;
}
