// regions/steamtown/lorry.cpp — the mine railway's objects: the lorry that rolls from rail node to rail
// node, the turntable junctions, the cages that ride between their markers and the crowbars.
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "world/collision.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/verbs.h"

// Runs four kinds of mine object, each through a set-up routine that fills its own area of the
// GameObject and installs the update that moves it. The lorry only turns a touch into a request;
// stm_SendLorry, called from outside, gives it a node to roll to, and Roll stops it there. A
// junction waits for its turn state to be set and a crowbar for its request word, while a cage
// begins its ride at its first update.
constexpr i16 LORRY_TOP_SPEED = 3920;
constexpr i32 LORRY_BRAKE_DISTANCE = 1638;
constexpr i16 LORRY_CREEP = 256;   // the least speed while braking
constexpr int JUNCTION_RATE = 32;
constexpr i32 CROWBAR_DIP = 819;

LorryArea* stm_Lorry(GameObject* lorry) { return stm_AreaOf<LorryArea>(lorry); }
JunctionArea* stm_Junction(GameObject* junction) { return stm_AreaOf<JunctionArea>(junction); }
CageArea* stm_Cage(GameObject* cage) { return stm_AreaOf<CageArea>(cage); }
CrowbarArea* stm_Crowbar(GameObject* crowbar) { return stm_AreaOf<CrowbarArea>(crowbar); }

// --- the lorry ---------------------------------------------------------------------------------

static void StopWagon(LorryArea& l)
{
    if (l.wagon) snd_StopChannel(l.wagon);
    // stm_SendLorry starts the rolling sound only while this is null, so a stale pointer would
    // leave the next trip silent.
    l.wagon = nullptr;
}

// A lorry taken off the map takes its rolling sound with it.
static void ForgetLorry(GameObject* lorry) { StopWagon(*stm_Lorry(lorry)); }

void stm_InitLorry(GameObject* lorry)
{
    lorry->flagsB |= 0x20000;
    lorry->flagsA = (lorry->flagsA & ~(ofa_CUTSCENE | ofa_TERRAIN | ofa_GRAVITY)) | ofa_GROUND | ofa_CONTACTS;
    lorry->contactMask = 0x1000;
    lorry->radius = 1228;
    lorry->height = 2048;
    LorryArea& l = *stm_Lorry(lorry);
    l = {};
    l.normalModel = u8(ren_FindModel("MINE_LORE_1A"));
    l.wreckedModel = u8(ren_FindModel("MINE_LORE_1B"));
    l.topSpeed = LORRY_TOP_SPEED;
    l.accel = 16;
    l.state = LORRY_STANDING;
    i32 c1[3], c2[3];
    obj_GetModelCorners(lorry, c1, c2);
    // The box stands 409 units outside the model on x and z and reaches 819 further at the low end
    // of y; the top stays at the model's.
    const i32 min[3] = { c1[0] - 409, c1[1] - 819, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 409, c2[1], c2[2] + 409 };
    if (BoxCollider* box = col_AddBox(lorry, min, max)) box->sound = i16(snd_FindSound("METAL1"));
    lorry->behave = stm_UpdateLorry;
    lorry->onRemove = ForgetLorry;
}

// Plans a straight trip on x and z: target, direction and its sign are stored here and used by
// Roll every frame. The height is never part of it.
void stm_SendLorry(GameObject* lorry, const i32 node[3], int speed)
{
    if (!lorry) return;
    LorryArea& l = *stm_Lorry(lorry);
    l.target[0] = node[0], l.target[1] = node[2];
    // A speed of 4 gives 64. It has to be positive, because Roll brakes by negating it; this line
    // also undoes the flip left by the last trip.
    l.accel = i16(speed * 16);
    l.speed = 0;
    i32 v[3] = { node[0] - lorry->pos[0], 0, node[2] - lorry->pos[2] };
    // Sent to where it stands it has no way to go: it stands at once.
    if (v[0] == 0 && v[2] == 0) {
        l.state = LORRY_STANDING;
        return;
    }
    l.state = LORRY_ROLLING;
    mth_ShiftDownVector(v, v);
    gm_NormalizeVector(v, v);
    l.dir[0] = v[0], l.dir[1] = v[2];
    // The sign of x plus z tells Roll which side of the node the lorry is on. Rolling down x the
    // sum is negative, and so is the distance left until the node is passed.
    l.dirSign = i8(v[0] + v[2] >= 0 ? 1 : -1);
    // A lorry sent on while still rolling keeps the sound it has.
    if (!l.wagon) {
        const int wagon = snd_FindSound("WAGON");
        if (wagon >= 0) l.wagon = snd_PlaySound(wagon, -1, -1, -1, sndf_3D, lorry->pos, &l.wagon);
    }
}

static i32 Abs(i32 v) { return v < 0 ? -v : v; }

static void Roll(GameObject* lorry, LorryArea& l)
{
    const i32 dx = l.target[0] - lorry->pos[0], dz = l.target[1] - lorry->pos[2];
    // Tested for a positive value so that the sign flips once per trip and does not flip back on
    // the next frame.
    if (Abs(dx) + Abs(dz) < LORRY_BRAKE_DISTANCE && l.accel > 0) l.accel = i16(-l.accel);
    i32 speed = l.speed + frm_ScaleToZero(l.accel);
    if (speed > l.topSpeed) speed = l.topSpeed;
    // Without a floor the braking would carry the speed through zero and the lorry would never
    // reach its node: 300 less 64 is 236, raised to 256.
    if (l.accel < 0 && speed < LORRY_CREEP) speed = LORRY_CREEP;
    l.speed = i16(speed);
    if ((dx + dz >= 0 ? 1 : -1) == l.dirSign) {
        // The direction is a fraction of 65536: a part of 32768 at speed 3920 moves 1960 before
        // the frame scaling.
        lorry->pos[0] += frm_ScaleToZero(i32(i64(l.dir[0]) * l.speed / 65536));
        lorry->pos[2] += frm_ScaleToZero(i32(i64(l.dir[1]) * l.speed / 65536));
    } else {
        // Past its node: it stands exactly on it.
        lorry->pos[0] = l.target[0], lorry->pos[2] = l.target[1];
        l.state = LORRY_STANDING;
        l.speed = 0;
        StopWagon(l);
    }
}

void stm_UpdateLorry(GameObject* lorry)
{
    LorryArea& l = *stm_Lorry(lorry);
    switch (l.state) {
    case LORRY_STANDING:
        if (lorry->flagsA & ofa_TOUCHING) {
            l.state = LORRY_ASKED;
            // The touch is used up, so one touch makes one request. stm_StepLorry answers it by
            // sending the lorry or by setting it back to standing.
            lorry->flagsA &= ~ofa_TOUCHING;
        }
        break;
    case LORRY_ROLLING: Roll(lorry, l); break;
    case LORRY_COUPLED:
        // Turns with the table, keeping the angle it had when WatchLever coupled it. The mask
        // wraps a full turn: 4000 + 200 becomes 104.
        if (l.junction) lorry->yaw = u16((l.junction->yaw + l.headingOffset) & 4095);
        break;
    default: break;
    }
    // Comes after the move so that the sound is at the new position; on arrival Roll has already
    // cleared the channel.
    if (l.wagon) snd_MoveChannel(l.wagon, lorry->pos);
}

// --- the junctions -----------------------------------------------------------------------------

void stm_InitJunction(GameObject* junction)
{
    junction->behave = stm_UpdateJunction;
    junction->flagsA &= ~(ofa_CUTSCENE | ofa_GROUND | ofa_GRAVITY);
    JunctionArea& j = *stm_Junction(junction);
    j.targetHeading = junction->yaw;
    j.turn = JUNCTION_IDLE;
}

void stm_UpdateJunction(GameObject* junction)
{
    JunctionArea& j = *stm_Junction(junction);
    // The turned state lasts only until the next update, and WatchLever must see it in between to
    // finish the lever's change.
    if (j.turn == JUNCTION_TURNED) j.turn = JUNCTION_IDLE;
    if (j.turn != JUNCTION_TURNING) return;
    obj_TurnTowards(junction, j.targetHeading, JUNCTION_RATE);
    if (junction->yaw == (j.targetHeading & 4095)) {
        j.targetHeading = junction->yaw;
        j.turn = JUNCTION_TURNED;
    }
}

// --- the cages ---------------------------------------------------------------------------------

void stm_InitCage(GameObject* cage)
{
    cage->behave = stm_UpdateCage;
    cage->range = 0;
    CageArea& c = *stm_Cage(cage);
    c.rate = 10;
    // 0 asks for the set-up, 1 rides; with another value, such as the 2 set by SetCages, the cage
    // holds still.
    c.state = 0;
}

// The first ride's markers and phase come from the cage's name: its group by the fifth character, its
// place in the group by the sixth.
static void SetUpCage(GameObject* cage, CageArea& c)
{
    const char* name = cage->name ? cage->name : "";
    int len = 0;
    while (len < 6 && name[len]) len++;
    const bool first = len > 4 && name[4] == '1';
    i32 m[2][3] = {};
    // The names are packed, each closed by its own zero. The second group lists B before A, so its
    // start and end are swapped.
    obj_GetMarkerPositions(m, first ? "CAGE1A\0CAGE1B\0" : "CAGE2B\0CAGE2A\0");
    for (int k = 0; k < 3; k++) c.start[k] = m[0][k], c.end[k] = m[1][k];
    c.start[1] += 1024, c.end[1] += 1024;
    // Spreads a group over the ride by thirds: A starts at 0, B at 1365, C at 2730. A name too
    // short starts at 0.
    c.phase = len > 5 ? ((name[5] - 'A') * 1365) & 4095 : 0;
}

void stm_UpdateCage(GameObject* cage)
{
    CageArea& c = *stm_Cage(cage);
    if (c.state == 0) {
        c.state = 1;
        SetUpCage(cage, c);
    }
    if (c.state != 1) return;
    obj_LerpPosition(cage, c.phase, c.start[0], c.start[1], c.start[2], c.end[0], c.end[1], c.end[2]);
    // The mask takes the cage from the end marker straight back to the start; there is no ride
    // back.
    c.phase = (c.phase + frm_ScaleToZero(c.rate)) & 4095;
    // A shake of -32 to 31, laid over the position just set from the phase, so it does not add up
    // over the frames.
    cage->pos[2] += i32(mth_Rand() & 63) - 32;
    cage->pos[1] += i32(mth_Rand() & 63) - 32;
}

// --- the crowbars ------------------------------------------------------------------------------

void stm_InitCrowbar(GameObject* crowbar)
{
    CrowbarArea& b = *stm_Crowbar(crowbar);
    b.rest = crowbar->pos[1];
    b.pulled = crowbar->pos[1] - CROWBAR_DIP;
    b.progress = 0;
    b.requestWord = 0;
    crowbar->behave = stm_UpdateCrowbar;
}

void stm_UpdateCrowbar(GameObject* crowbar)
{
    CrowbarArea& b = *stm_Crowbar(crowbar);
    if (b.requestWord == 0) return;
    b.progress += frm_ScaleToZero(130);
    // 2048 is half a turn, so the sine runs 0, 4096, 0 and one pull dips the bar and brings it
    // back. Going past it would lift the bar above its rest.
    if (b.progress > 2048) b.progress = 2048;
    const i64 s = ang_Sin(b.progress);
    crowbar->pos[1] = i32((i64(b.rest) * (4096 - s) + i64(b.pulled) * s) / 4096);
    // Only now can a new request start a pull; one made during the dip is cleared with it.
    if (b.progress >= 2048) b.progress = 0, b.requestWord = 0;
}
