// regions/ruins/update.cpp — the ruins' map rules of each frame: the crystal room's mana stone, the
// generators and the energy wall, the island's stepping path, barriers, machine and fire, the
// trials' waves, poison, lava and lightning, the breaking floor and the seals of the boulder hall,
// the magic key and the mana stones.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "hero/spells.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/questlog.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Each call runs the handler for the current map number, and a map without a case does nothing.
// The handlers poll rather than wait for events: they look at names, positions, clocks and the
// bits of gRuinsState, act, then write bits or counters back so that a finished step is not taken
// again. Walls, barriers and boxes are built on demand and remembered in shared pointers, where
// null means not built yet. Timers and ramps live in globals between calls and advance by the
// frame step, several of them using zero to mean idle.
AnimTexture* gRuinsManaTexture;
i32 gRuinsLavaTimer;
i32 gRuinsShockTimer;
i32 gRuinsLightBlend;
// The initialisers are positional, so their order must match the fields of RuinsCalls. The trial
// of map 7 draws its beams and deals its damage through this table.
RuinsCalls gRuinsCalls = { scrfx_DrawGlowAt, fx_DrawBeam, obj_DamageArea };

// Serves as the width passed to the beam drawing, the margin of the distance test and the hit
// limit, so changing it moves all three together.
constexpr i32 BEAM_REACH = 716;

// This only sets the flag; the caller must take the collider away first and clear its own pointer
// afterwards.
static void MarkRemoved(GameObject* obj)
{
    if (obj) obj->flagsA |= ofa_REMOVED;
}

// Touches the drawing flag alone, so a box outside the terrain window keeps its collider. Barrier
// updates read the flag back straight after this call.
static void Cull(GameObject* obj)
{
    if (obj_InTerrainWindow(obj->pos)) obj->flagsA &= ~ofa_NODRAW;
    else obj->flagsA |= ofa_NODRAW;
}

// A marker-quad box with its collider from (0, 0, 0) to its size.
static GameObject* MakeBox(const i32 at[3], const i32 size[3])
{
    GameObject* box = obj_Create(okd_MARKER);
    if (!box) return nullptr;
    // The scale holds 16 bits while the collider gets the full size, so each side must lie in
    // 0..65535 for the two to agree.
    for (int k = 0; k < 3; k++) box->pos[k] = at[k], box->scale[k] = u16(size[k]);
    box->colour[0] = 20, box->colour[1] = 20, box->colour[2] = 200;
    const i32 zero[3] = {};
    // The collider starts at the object's own position, which makes the given point the minimum
    // corner and not the centre.
    col_AddBox(box, zero, size);
    return box;
}

// The origin stands for a point that was not set, so no real marker may lie exactly at (0, 0, 0).
static bool Missing(const i32 p[3]) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// --- map 1 -------------------------------------------------------------------------------------

static void RunCrystalRoom()
{
    // The low four bits must fill from the bottom: 1, 3, 7, 15. A mix such as 5 matches no row and
    // leaves the texture with its last frame and speed.
    static const struct {
        u8 crystals;
        i16 frame, speed;
    } kMana[] = { { 0, 0, 0 }, { 1, 0, -64 }, { 3, 1, -128 }, { 7, 2, -256 }, { 15, 3, -480 } };
    if (!gRuinsManaTexture) return;
    for (const auto& m : kMana)
        if ((gRuinsState.crystals & 15) == m.crystals) {
            gRuinsManaTexture->frame = m.frame;
            gRuinsManaTexture->vSpeed = m.speed;
        }
}

// --- map 9 -------------------------------------------------------------------------------------

static void RunGeneratorValley()
{
    const u32 story = gRuinsState.story;
    // Shifting the first bit by n relies on the three generator bits being adjacent.
    for (int n = 0; n < 3; n++)
        if (!(story & (rsb_GENERATOR1 << n))) rui_DrawGeneratorRing(n);
    if (!(story & rsb_WALL_UP)) {
        if (gRuinsWall) {
            // The collider goes before the object is marked, and the pointer is cleared last so
            // that raising the wall again builds a new box.
            col_RemoveBox(gRuinsWall);
            MarkRemoved(gRuinsWall);
            gRuinsWall = nullptr;
        }
        return;
    }
    // A missing zone or a failed creation leaves the pointer null, so the next call tries again.
    if (!gRuinsWall) {
        const TriggerZone* z = trg_FindZone("_WALL");
        if (!z) return;
        const i32 size[3] = { z->max[0] - z->min[0], z->max[1] - z->min[1], z->max[2] - z->min[2] };
        gRuinsWall = MakeBox(z->min, size);
    }
    if (gRuinsWall) Cull(gRuinsWall);
}

// --- map 11 ------------------------------------------------------------------------------------

static void StepOnPath()
{
    RuinsState& s = gRuinsState;
    GameObject* on = gCurrentLift;
    // With no current platform nothing changes, so progress is kept between one platform and the
    // next.
    if (!on) return;
    if (s.platePathStep < RUINS_PATH_PLATFORMS && gRuinsPathPlatforms[s.platePathStep] == on) {
        s.platePathStep++;
        s.platePathRun++;
        if (s.platePathRun == 4 && gRuinsPathPlatforms[4]) gRuinsPathPlatforms[4]->area.platform.runFlags &= ~prf_NOSWITCH;
        return;
    }
    if (s.platePathRun == 255 || s.platePathRun >= RUINS_PATH_PLATFORMS || gRuinsPathPlatforms[s.platePathRun] != on) {
        s.platePathRun = 255;
        s.platePathStep = 0;
    }
}

// Fades a group's barriers as its locks open; each set lock bit takes one step off a strength of
// 4096. In group 0 six locks take 6 * 585 = 3510 and leave 586, so blue falls from 200 to 28 but
// does not reach zero. Taking the barriers away is not done here: the island's handler just stops
// calling this once the group's story bit is set.
void rui_UpdateBarrierGroup(int group)
{
    // Each barrier uses two points, so the rows must stay in step: group 0 takes points 0 to 5 and
    // barriers 0 to 2, group 1 starts at point 6 and barrier 3, group 2 at point 10 and barrier 5.
    static const struct {
        int firstPoint, firstBarrier, barriers, locks;
        i32 step;
    } kGroups[3] = { { 0, 0, 3, 6, 585 }, { 6, 3, 2, 4, 819 }, { 10, 5, 1, 2, 819 } };
    if (group < 0 || group > 2) return;
    const auto& gr = kGroups[group];
    const u8 locks = group == 0 ? gRuinsState.keyLocksA : group == 1 ? gRuinsState.keyLocksB : gRuinsState.keyLocksC;
    i32 strength = 4096;
    for (int i = 0; i < gr.locks; i++)
        if (locks & (1 << i)) strength -= gr.step;
    for (int k = 0; k < gr.barriers; k++) {
        GameObject*& barrier = gRuinsBarriers[gr.firstBarrier + k];
        const i32* p = gRuinsBarrierPoints[gr.firstPoint + 2 * k];
        const i32* q = gRuinsBarrierPoints[gr.firstPoint + 2 * k + 1];
        if (!barrier) {
            if (Missing(p) || Missing(q)) continue;
            // The second point gives only the left edge, so the first must have the larger x.
            // Height and depth come from the first point: 3072 below it to 1024 above, and 819 to
            // either side in z.
            const i32 at[3] = { q[0], p[1] - 3072, p[2] - 819 }, size[3] = { p[0] - q[0], 4096, 1638 };
            barrier = MakeBox(at, size);
            // A new barrier keeps the box's default colour for this call and gets its faded one on
            // the next.
            continue;
        }
        Cull(barrier);
        // Skipping the colour loses nothing, since it is worked out afresh from the lock bits
        // whenever the barrier is in the window.
        if (barrier->flagsA & ofa_NODRAW) continue;
        barrier->colour[0] = barrier->colour[1] = u8(strength * 20 / 4096);
        barrier->colour[2] = u8(strength * 200 / 4096);
    }
}

static void RunThunderMachine()
{
    if (gRuinsBeamLevel == 0) return;
    static const struct {
        i32 at[3];
        int heading, phase;
    } kRibbons[3] = { { { 101580, 21504, 156876 }, 2048, 0 },
                      { { 99532, 22937, 158924 }, 3072, 2222 },
                      { { 101580, 25600, 160972 }, 0, 7777 } };
    Sprite* sprite = anm_FindSprite("LIGHTNING_BLUE");
    for (const auto& r : kRibbons) rui_DrawMachineBeam(r.at, r.heading, sprite, r.phase);
    static const i32 kDust[3] = { 101376, 13312, 158720 };
    rui_EmitMachineDust(kDust, 8192, 4096);
}

static void BlendTheLight()
{
    // Zero means no blend is running; any positive value starts one, which then climbs to 4096.
    if (gRuinsLightBlend == 0) return;
    gRuinsLightBlend += frm_ScaleToZero(20);
    if (gRuinsLightBlend > 4096) gRuinsLightBlend = 4096;
    if (const MapEntry* e = gCurrentMapEntry)
        lev_BlendLightingPresets(e->lightPreset1, e->lightPreset2 ? e->lightPreset2 : e->lightPreset1, 0,
                                 gRuinsLightBlend);
    // The reset must follow the blend call, so that the second preset is applied in full at 4096
    // before the ramp goes idle.
    if (gRuinsLightBlend == 4096) gRuinsLightBlend = 0;
}

// While "FIRE2" burns a box keeps the hero out of it; a forgotten box goes with its object.
static void KeepFireBox()
{
    if (!obj_IsTorchLitByName("FIRE2")) {
        if (gRuinsFireBox) {
            col_RemoveBox(gRuinsFireBox);
            MarkRemoved(gRuinsFireBox);
            gRuinsFireBox = nullptr;
        }
        return;
    }
    // One box is enough, and its position is copied from the fire just once, when it is built.
    if (gRuinsFireBox) return;
    const GameObject* fire = obj_FindByName("FIRE2", 0);
    if (!fire) return;
    GameObject* box = obj_Create(okd_EFFECT);
    if (!box) return;
    for (int k = 0; k < 3; k++) box->pos[k] = fire->pos[k];
    const i32 min[3] = { -1740, -4096, -1740 }, max[3] = { 1740, 4096, 1740 };
    col_AddBox(box, min, max);
    gRuinsFireBox = box;
}

static void RunIsland()
{
    StepOnPath();
    // The three barrier bits must be adjacent, in the same order as the group numbers.
    for (int g = 0; g < 3; g++)
        if (!(gRuinsState.story & (rsb_BARRIER_A << g))) rui_UpdateBarrierGroup(g);
    if (npc_GetMode("OLDONE") == 5 && !(gGameMode & mode_SEQUENCE)) rui_RunOldOneWaves(gRuinsState.oldOneWave);
    RunThunderMachine();
    BlendTheLight();
    KeepFireBox();
}

// --- map 4 -------------------------------------------------------------------------------------

static bool Gone(const char* name) { return obj_FindByName(name, 0) == nullptr; }

// A wave's fighters: each one gone turns its present bit into its beaten bit; all beaten starts
// the next wave. Present bits cleared as they fall make each wave's test fire once.
static void WatchWave(const char* const* names, int count, u32 present, u32 beaten, int nextWave)
{
    // Present and beaten are the lowest bits of two four-bit fields, so a wave holds at most four
    // fighters. For the second wave, 0x30 means both are there; when "FD1B" goes the word becomes
    // 0x100020, and when "FD2B" goes 0x300000. That equals 0x100000 * 3, so the next wave starts,
    // and with the present field empty later calls return at once.
    u32& w = gRuinsState.trialWaves;
    if (!(w & (present * 15))) return;
    for (int i = 0; i < count; i++)
        if (Gone(names[i])) {
            w &= ~(present << i);
            w |= beaten << i;
        }
    const u32 all = beaten * ((1u << count) - 1);
    if ((w & all) == all) rui_RunWeaponTrial(nextWave);
}

static void RunWeaponTrial()
{
    u32& w = gRuinsState.trialWaves;
    // The first wave is a single fighter, so its bit pair, 0x1 and 0x10000, is handled directly.
    if ((w & 0x1) && Gone("FD1")) {
        w = (w & ~0x1u) | 0x10000;
        rui_RunWeaponTrial(2);
    }
    static const char* const kB[] = { "FD1B", "FD2B" };
    static const char* const kC[] = { "FD1C", "FD2C", "FD3C" };
    static const char* const kD[] = { "FD1D", "FD2D", "FD3D", "FD4D" };
    WatchWave(kB, 2, 0x10, 0x100000, 3);
    WatchWave(kC, 3, 0x100, 0x1000000, 4);
    WatchWave(kD, 4, 0x1000, 0x10000000, 5);
}

// --- map 7 -------------------------------------------------------------------------------------

i32 rui_DistanceToSegment(const i32 p[3], const i32 a[3], const i32 b[3])
{
    // This result only has to exceed BEAM_REACH for callers to read it as a miss.
    constexpr i32 FAR = 20480;
    // Only x and z are tested, so height plays no part. The widened box stands in for the ends of
    // the segment, because the distance worked out below is to the endless line through both
    // points.
    for (int k = 0; k <= 2; k += 2) {
        const i64 v = p[k], lo = i64(a[k]) - BEAM_REACH, lo2 = i64(b[k]) - BEAM_REACH;
        if (v > i64(a[k]) + BEAM_REACH && v > i64(b[k]) + BEAM_REACH) return FAR;
        if (v < lo && v < lo2) return FAR;
    }
    // Products of map coordinates soon pass 32 bits, hence the 64-bit differences.
    const i64 dx = i64(b[0]) - a[0], dz = i64(b[2]) - a[2];
    const i64 ex = i64(p[0]) - a[0], ez = i64(p[2]) - a[2];
    const u64 length = gm_Sqrt64(u64(dx * dx + dz * dz));
    // A beam of no length: the distance from its one point.
    if (length == 0) return i32(gm_Sqrt64(u64(ex * ex + ez * ez)));
    // The cross product divided by the length is the perpendicular distance. With a at (0, 0), b
    // at (3000, 4000) and p at (1000, 500), it is 4000000 - 1500000 = 2500000, over 5000 gives
    // 500, which is within the beam's reach.
    const i64 cross = mth_Abs64(ex * dz - ez * dx);
    const i64 d = cross / i64(length);
    return d > 0x7FFFFFFF ? 0x7FFFFFFF : i32(d);
}

static void Hurt(AttackRule* attack)
{
    // The damage area is centred on the hero himself, so the call needs no other position and does
    // nothing without a hero.
    if (gHeroObject) gRuinsCalls.damageArea(gHeroObject->pos, 4096, attack, 1, 4096, 2);
}

static void RunDefenceTrial()
{
    GameObject* hero = gHeroObject;
    // A hero moving up or down is spared the floor's effects; the beams below still reach him.
    if (hero && hero->fallSpeed == 0) {
        // Poison is set only when none is left, so standing here does not top it up: 300 maximum
        // hit points give 100, renewed after it has run out.
        if (hero->material == 1 && gHeroStats && gHeroStats->poison == 0)
            gHeroStats->poison = i16(gHeroStats->maxHitPoints / 3);
        if (hero->material == 2) {
            // This timer runs only while he stands on the lava and holds its value when he leaves.
            // A full frame step of 4096 takes 32 off, so 1500 lasts 47 such steps between burns.
            gRuinsLavaTimer -= gFrameStep * 32 / 4096;
            if (gRuinsLavaTimer <= 0) {
                gRuinsLavaTimer = 1500;
                Hurt(gRuinsLavaAttack);
            }
        }
    }
    gRuinsShockTimer -= gFrameStep * 32 / 4096;
    // The hit test asks for exactly zero, so an overshoot below it must be pulled back or no beam
    // would hurt again.
    if (gRuinsShockTimer < 0) gRuinsShockTimer = 0;
    // Each phase lights two of the three stretches between four points and lasts 1024 of the
    // clock; every stretch is dark in one phase of three. A clock of 2500 gives phase 2, lighting
    // 2-3 and 0-1.
    static const u8 kBeams[3][2][2] = { { { 0, 1 }, { 1, 2 } }, { { 1, 2 }, { 2, 3 } }, { { 2, 3 }, { 0, 1 } } };
    const int phase = int(gWorldClock % 3072 / 1024);
    Sprite* sprite = anm_FindSprite("LIGHTNING_BLUE");
    for (const auto& beam : kBeams[phase]) {
        const i32* from = gRuinsBlitzPoints[beam[0]];
        const i32* to = gRuinsBlitzPoints[beam[1]];
        if (Missing(from) || Missing(to)) continue;
        // This leaves the loop, so a first beam starting outside the window also drops the second,
        // with its damage.
        if (!obj_InTerrainWindow(from)) break;
        u32 wave[6];
        for (u32& v : wave) v = u32(mth_Rand() / 64);
        gRuinsCalls.drawBeam(from, to, sprite, BEAM_REACH, wave[0], i32(wave[1]), i32(wave[2]), wave[3], i32(wave[4]),
                             i32(wave[5]), 0, nullptr, u32(mth_Rand()), 128, 80);
        if (hero && rui_DistanceToSegment(hero->pos, from, to) < BEAM_REACH && gRuinsShockTimer == 0) {
            Hurt(gRuinsElectricAttack);
            // Setting the timer inside the loop keeps the second beam from hurting him in the same
            // call.
            gRuinsShockTimer = 1000;
        }
    }
}

// --- map 2 -------------------------------------------------------------------------------------

// The group in which each floor cell breaks (18 columns by 5 rows; -1 never).
static const i8 kCellGroups[90] = {
    28, 25, 22, -1, -1, 18, 12, 10, 8,  4,  3,  6,  12, 15, 15, 16, 21, 22,   //
    27, 24, 23, -1, -1, 15, 11, 8,  6,  1,  2,  4,  9,  8,  14, 13, 19, 23,   //
    26, 24, 22, 19, 18, 14, 13, 5,  3,  0,  0,  1,  6,  12, 11, 18, 17, 21,   //
    27, 26, 24, 20, 13, 9,  10, 7,  1,  0,  3,  2,  4,  7,  17, 16, 20, 25,   //
    28, 27, 25, 21, 19, 17, 16, 11, 7,  5,  2,  5,  10, 9,  14, 20, 23, 26,
};

static int GroupStones(int g) { return g == RUINS_COLLAPSE_GROUPS - 1 ? 2 : 3; }
// Four groups share twelve slots in turn, so group g + 4 reuses the stones of group g. That works
// because a group ends 3072 after its start while the one reusing its slots starts 4096 after it;
// a longer fall or a shorter gap would pull stones out of the air. The last group has two stones
// because 28 stands in just two cells.
static GameObject* GroupStone(int g, int k) { return gRuinsStones[3 * (g % 4) + k]; }

// Only the entries of "BGROUND" for the one cell under the point.
static void BreakCellUnder(const i32 pos[3])
{
    const i64 index = lev_CellIndexAt(pos[0], pos[2]);
    if (index < 0 || !gLevelHeader) return;
    // The map holds two words per cell, so an entry's word number is halved to get its cell, and
    // it must leave room for the following word.
    const u64 words = 2 * u64(gLevelMapRows) * gLevelMapColumns;
    for (u32 i = 0; i < gLevelHeader->cellPatchCount; i++) {
        const CellPatch& patch = gCellPatches[i];
        // Bounding the comparison by the field's size copes with a name that fills it without a
        // terminator.
        if (std::strncmp(patch.name, "BGROUND", sizeof patch.name) != 0) continue;
        const u32* cell = gCellPatchCells + patch.start;
        for (u32 k = 0; k < patch.count; k++, cell += 2)
            if (u64(cell[0]) + 1 < words && cell[0] / 2 == u64(index)) lev_ApplyPatchCell(cell);
    }
}

static void RaiseDust(const GameObject* stone)
{
    for (int i = 0; i < 3; i++) {
        GameObject* puff = obj_CreateSmokePuff(stone->pos, 400, 500);
        if (!puff) return;
        puff->yaw = u16(mth_Rand() % 256), puff->pitch = u16(mth_Rand() % 256), puff->roll = 0;
        puff->speed = 0, puff->spin = 0;
        puff->life = u16(mth_Rand() % 256 + 400);
        // A negative fall speed moves upwards, so the dust rises.
        puff->fallSpeed = i16(-511 - mth_Rand() % 512);
        puff->scale[0] = puff->scale[2] = u16(mth_Rand() % 512 + 600);
        puff->colour[0] = puff->colour[1] = puff->colour[2] = 240;
    }
}

static void BreakGroup(int g)
{
    int taken = 0;
    for (int c = 0; c < 90; c++) {
        if (kCellGroups[c] != g) continue;
        if (taken >= GroupStones(g)) break;   // a group has only its slots' stones
        GameObject* stone = GroupStone(g, taken++);
        // An empty slot still counts as taken, and its cell is then left unbroken.
        if (!stone) continue;
        // The table's corner lies at column 5 and row 65 of a grid of 2048. Entry 20 is column 2,
        // row 1, so x is 7 * 2048 = 14336 and z is 66 * 2048 = 135168. The position must be set
        // first, as the floor cell, dust and sound below are all placed by it.
        stone->pos[0] = (c % 18 + 5) * 2048, stone->pos[1] = 0, stone->pos[2] = (c / 18 + 65) * 2048;
        stone->yaw = u16(mth_Rand() & 4095), stone->pitch = 1024;
        // The slot may have been hidden at the end of an earlier group, so the stone has to be
        // shown again.
        stone->flagsA &= ~(ofa_HIDDEN | ofa_TERRAIN | ofa_CONTACTS);
        stone->speed = i16(mth_Rand() % 128 - 64);
        stone->fallSpeed = i16(mth_Rand() % 256 + 256);
        stone->gravity = 120;
        BreakCellUnder(stone->pos);
        RaiseDust(stone);
        // About one stone in eight is heard.
        if (mth_Rand() % 4096 < 512)
            snd_PlaySound(snd_FindSound("BOULDER_STONES"), 2048, -1, -1, sndf_3D, stone->pos, nullptr);
    }
}

static void TumbleGroup(int g, i32 t)
{
    for (int k = 0; k < GroupStones(g); k++) {
        GameObject* stone = GroupStone(g, k);
        if (!stone) continue;
        // The offset of 55 per stone keeps a group's stones from turning in exact step.
        const i32 turn = ang_Sin(((t + 55 * k) / 16) & 4095) / 128;
        stone->yaw = u16(stone->yaw + turn), stone->pitch = u16(stone->pitch + turn);
        // A quarter of t reaches 768 by the end, still inside the first quarter turn of 1024, so
        // the drop per call keeps growing and does not reverse.
        stone->pos[1] -= ang_Sin((t / 4) & 4095) / 8;
        if (t >= 3072) stone->flagsA |= ofa_HIDDEN;
    }
    if (t >= 3072) gRuinsCollapseGroups[g] = 2;
}

static void RunCollapse()
{
    // Zero means the floor has not begun to break; a nonzero clock starts group 0 on the next
    // call.
    if (gRuinsCollapseClock == 0) return;
    gRuinsCollapseClock += frm_ScaleToZero(240);
    for (int g = 0; g < RUINS_COLLAPSE_GROUPS; g++) {
        const i32 start = g * 1024;
        // Groups go from 0, waiting, to 1, falling, to 2, done. A group breaks in one call and
        // first tumbles in the next.
        if (gRuinsCollapseGroups[g] == 0 && start <= gRuinsCollapseClock) {
            gRuinsCollapseGroups[g] = 1;
            BreakGroup(g);
        } else if (gRuinsCollapseGroups[g] == 1) {
            TumbleGroup(g, gRuinsCollapseClock - start);
        }
    }
}

static void RunBoulderHall()
{
    RunCollapse();
    RuinsState& s = gRuinsState;
    static const struct {
        u32 bit;
        u8 rgb[3];
    } kSeals[4] = { { rsb_SEAL_SCROLL, { 20, 20, 160 } },
                    { rsb_SEAL_GEAR, { 140, 140, 20 } },
                    { rsb_SEAL_SHIELD, { 20, 160, 20 } },
                    { rsb_SEAL_SWORD, { 160, 20, 20 } } };
    for (int i = 0; i < 4; i++) {
        if (!(s.story & kSeals[i].bit)) continue;
        // Sixteen beams at 256 apart fill the full turn of 4096. The clock is masked to 24 bits so
        // that doubling it stays within a signed 32-bit value.
        for (int k = 0; k < 16; k++)
            rui_DrawSealBeam(gRuinsSealPos[i], 1024, 1843, 0, 614, k * 256 + 2 * i32(gWorldClock & 0xFFFFFF), 2048,
                             kSeals[i].rgb[0], kSeals[i].rgb[1], kSeals[i].rgb[2]);
    }
    constexpr u32 ALL_SEALS = rsb_SEAL_SCROLL | rsb_SEAL_GEAR | rsb_SEAL_SHIELD | rsb_SEAL_SWORD;
    if ((s.story & (ALL_SEALS | rsb_CLOCK_QUEST)) == (ALL_SEALS | rsb_CLOCK_QUEST)) {
        // Clearing the quest bit makes the test above fail from now on, so the entry and the
        // experience are given once.
        s.story &= ~rsb_CLOCK_QUEST;
        quest_AddDone("QUESTLOG_REPAIRCLOCK");
        hero_AddExperience(-40000, 0);
    }
}

// --- map 3 -------------------------------------------------------------------------------------

static void RaiseTheKey()
{
    RuinsState& s = gRuinsState;
    GameObject* key = obj_FindByName("MAGICKEY", 0);
    if (!(s.story & rsb_KEY_TOUCHED)) {
        if (!key || !Gone("RUINS I MAGICBOX")) return;
        // The flag is read before contacts are switched on, so a touch that this call makes
        // possible is noticed on a later one.
        const bool touching = (key->flagsA & ofa_TOUCHING) != 0;
        key->flagsA |= ofa_CONTACTS;
        key->contactMask |= 0x1001;
        key->radius = 1024;
        key->height = 3072;
        if (touching) s.story |= rsb_KEY_TOUCHED;
        // Held at zero until the touch, so the rise starts from its beginning.
        gRuinsKeyRise = 0;
        return;
    }
    if (s.story & rsb_KEY_RISEN) return;
    if (!key) {
        // A key that vanished after being touched counts as risen, which ends the rule.
        s.story |= rsb_KEY_RISEN;
        return;
    }
    gRuinsKeyRise += frm_ScaleToZero(120);
    if (gRuinsKeyRise > 4096) gRuinsKeyRise = 4096;
    // The rise divided by 4 covers a quarter turn, so the sideways drift starts at 512 per full
    // step and eases to nothing.
    key->pos[0] += i32(i64(ang_Cos(gRuinsKeyRise / 4) / 8) * gFrameStep / 4096);
    // The rise divided by 2 covers half a turn, making an arc: 5120 above the ground at 2048, back
    // to 1024 at the end. The ground is read after the sideways move, so the height suits the new
    // place.
    key->pos[1] = ang_Sin(gRuinsKeyRise / 2) + 1024 + obj_GetGroundHeight(key->pos);
    if (gRuinsKeyRise == 4096) s.story |= rsb_KEY_RISEN;
}

static void UseTheManaStones()
{
    RuinsState& s = gRuinsState;
    if (s.story & rsb_MANA_USED) return;
    static const i32 kStones[3] = { 146432, 2048, 43008 };
    if ((gSpellsCast & spc_EARTHQUAKE) && gHeroObject && obj_GetDistance(gHeroObject->pos, kStones) < 14336) {
        s.story |= rsb_MANA_USED;
        char name[16];
        for (int i = 1; i <= 6; i++) {
            std::snprintf(name, sizeof name, "MSTONE%d", i);
            scr_HideObjects(name);
        }
    }
    // Casts are forgotten at the end of each call until the stones are used, so an earthquake made
    // too far away does not count when the hero comes closer.
    gSpellsCast = 0;
}

static void Sparkle()
{
    if (!gHeroObject) return;
    for (int i = 0; i < gTriggerZoneCount; i++) {
        const TriggerZone& z = gTriggerZones[i];
        if (std::strncmp(z.name, "E_MANASTONE", ZONE_NAME_SIZE - 1) != 0) continue;
        // The chance is one in eight per zone and call, and only zones within 16384 of the hero
        // sparkle.
        if (mth_Rand() % 4096 >= 512 || obj_GetDistance(gHeroObject->pos, z.min) >= 16384) continue;
        Particle* p = prt_Create(1);
        if (!p) continue;
        p->pos[0] = z.min[0] + mth_Rand() % 2048;
        p->pos[1] = z.min[1] + mth_Rand() % 1024 + 2048;
        p->pos[2] = z.min[2] + mth_Rand() % 2048;
        p->vx = 0, p->vy = i16(80 + mth_Rand() % 64), p->vz = 0;
        p->colour[0] = u8(96 + mth_Rand() % 32);
        p->colour[1] = u8(64 + mth_Rand() % 32);
        // The value runs from -48 to -17 and wraps in eight bits to 208..239, a strong blue.
        p->colour[2] = u8(mth_Rand() % 32 - 48);
        p->life = i16(100 + mth_Rand() % 256);
        p->size = i16(22000 + mth_Rand() % 4096);
        p->sprite = anm_FindSprite("DUSTSTAR_BLUE");
    }
}

static void RunMagicTrial()
{
    RaiseTheKey();
    UseTheManaStones();
    Sparkle();
}

// Call this once a frame: the timers and ramps advance on each call, so a second one would run
// them at double speed.
void rui_RunMapRules()
{
    switch (gMapNumber) {
    case 1: RunCrystalRoom(); break;
    case 9: RunGeneratorValley(); break;
    case 11: RunIsland(); break;
    case 4: RunWeaponTrial(); break;
    case 7: RunDefenceTrial(); break;
    case 2: RunBoulderHall(); break;
    case 3: RunMagicTrial(); break;
    default: break;
    }
}
