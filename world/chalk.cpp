// world/chalk.cpp — chalk marks: a ring of 20 quads lying on the terrain ahead of where the hero
// stood, drawn every play frame and packed into 20 words for the kept map state.
#include "world/chalk.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/landscape.h"
#include "world/camera.h"
#include "world/motion.h"

ChalkMark gChalkMarks[CHALK_MARKS];
int gChalkIndex;
Sprite* gChalkSprite;

constexpr i32 MAX_STEP = 2048;          // height between the hero and the ground he marks
constexpr i32 CORNER_REACH = 675;       // centre to corner
constexpr i32 LIFT = 102;               // along the ground's normal
constexpr i32 PACK_REACH = 4096 << 6;   // x and z keep 12 bits of x >> 6

void obj_ResetChalkMarks()
{
    std::memset(gChalkMarks, 0xFF, sizeof gChalkMarks);
    gChalkIndex = 0;
    gChalkSprite = anm_FindSprite("CHALKMARK");
}

static bool OnGrid(i32 x, i32 z) { return lev_CellIndexAt(x, z) >= 0; }

// The bare height of a sample point; false when the point lies off the grid.
static bool BareHeight(i32 x, i32 z, i32* y)
{
    if (!OnGrid(x, z)) return false;
    *y = obj_GetTerrainHeight(x, z, 1);
    return true;
}

static int Place(const i32 pos[3], int heading, bool testHero)
{
    i32 x = pos[0], z = pos[2];
    if (x < 0 || z < 0 || i64(x) >= i64(gMapColumns) * 2048 || i64(z) >= i64(gMapRows) * 2048) return 0;
    ChalkMark m;
    m.heading = u16(heading & 4095);
    if (!BareHeight(x, z, &m.pos[1])) return 0;
    i64 dy = i64(m.pos[1]) - pos[1];
    if (testHero && (dy > MAX_STEP || dy < -MAX_STEP)) return 0;
    m.pos[0] = x, m.pos[2] = z;
    const SinCos& h = ang_SinCos(m.heading);
    i32 cx = x + h.sin / 4, cz = z - h.cos / 4, cy;
    if (!BareHeight(cx, cz, &cy)) return 0;
    for (int k = 0; k < 4; k++) {
        const SinCos& a = ang_SinCos(-2560 - m.heading + 1024 * k);
        i32* c = m.corners[k];
        c[0] = cx + a.sin * CORNER_REACH / 4096, c[2] = cz + a.cos * CORNER_REACH / 4096;
        if (!BareHeight(c[0], c[2], &c[1])) return 0;
    }
    i32 e1[3], e2[3], n[3];
    for (int k = 0; k < 3; k++) e1[k] = m.corners[3][k] - m.corners[0][k], e2[k] = m.corners[1][k] - m.corners[0][k];
    gm_CrossProduct(e1, e2, n);
    // The fast normalisation squares in 32 bits: bring the cross product into 16 bits first.
    mth_ShiftDownVector(n, n);
    gm_NormalizeVector(n, n);
    for (i32* c : m.corners) {
        c[0] += n[0] * LIFT / 4096;
        c[2] += n[2] * LIFT / 4096;
        c[1] = cy + n[1] * LIFT / 4096;
    }
    gChalkMarks[gChalkIndex] = m;
    gChalkIndex = (gChalkIndex + 1) % CHALK_MARKS;
    return 1;
}

int obj_PlaceChalkMark(const i32 pos[3], int heading) { return Place(pos, heading, true); }

// Inside the drawn terrain square, widened by half a cell on each side.
static bool InView(const ChalkMark& m)
{
    int n = gViewCells < 2 ? 2 : gViewCells > VIEW_CELLS_MAX ? VIEW_CELLS_MAX : gViewCells;
    i64 x0 = i64(gCameraFocus[0]) - n * 1024 - 1024, z0 = i64(gCameraFocus[2]) - n * 1024 - 1024;
    i64 span = i64(n) * 2048 + 2048;
    return m.pos[0] >= x0 && m.pos[0] < x0 + span && m.pos[2] >= z0 && m.pos[2] < z0 + span;
}

static void DrawMark(const ChalkMark& m, const Sprite* s)
{
    ScreenXY xy[4];
    i32 sz[4];
    for (int k = 0; k < 4; k++)
        if (!ren_ProjectPoint(m.corners[k], 0, &xy[k], &sz[k])) return;
    i32 d = ((sz[0] >> 3) + (sz[1] >> 3) + (sz[2] >> 3) + (sz[3] >> 3)) / 4 - 10;
    if (d < 50 || d >= DEPTH_BUCKET_COUNT) return;
    u32 light = ren_GetLightAtPoint(m.pos);
    TexQuad q{};
    dcl_SetGroundQuad(&q, xy, s, 1);
    q.r = int(light & 255), q.g = int(light >> 8 & 255), q.b = int(light >> 16 & 255);
    PrimFlatTexQuad* p = ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_OWNDEPTH, d);
    if (!p) return;
    for (int k = 0; k < 4; k++) {
        i32 z = sz[gGroundQuadOrder[k]];
        p->depth[k] = u16(z < 0 ? 0 : z > 65535 ? 65535 : z);
    }
    i32 fade = ren_GetDistanceFade(m.pos);
    if (fade != 4096) ren_FadePrim(&p->p, fade);
}

void obj_DrawChalkMarks()
{
    if (!gChalkSprite) return;
    for (const ChalkMark& m : gChalkMarks) {
        if (m.pos[0] < 0) break;
        if (InView(m)) DrawMark(m, gChalkSprite);
    }
}

void obj_PackChalkMarks(u32 out[CHALK_MARKS])
{
    for (int i = 0; i < CHALK_MARKS; i++) {
        const ChalkMark& m = gChalkMarks[i];
        // A mark beyond the reach of the packed fields is dropped rather than brought back elsewhere.
        if (m.pos[0] < 0 || m.pos[2] < 0 || m.pos[0] >= PACK_REACH || m.pos[2] >= PACK_REACH) {
            out[i] = CHALK_PACKED_EMPTY;
            continue;
        }
        out[i] = (u32(m.heading) & 0xFF0) << 20 | (u32(m.pos[2]) & 0x3FFC0) << 6 | (u32(m.pos[0]) >> 6 & 0xFFF);
    }
}

void obj_UnpackChalkMarks(const u32 in[CHALK_MARKS])
{
    for (int i = 0; i < CHALK_MARKS; i++) {
        u32 w = in[i];
        if (w == CHALK_PACKED_EMPTY) continue;
        const i32 pos[3] = { i32((w & 0xFFF) << 6), 0, i32((w >> 12 & 0xFFF) << 6) };
        // The mark was tested against the hero when it was made; where he enters the map does not matter.
        Place(pos, int((w >> 20 & 0xFF0) + 8), false);
    }
}
