// regions/steamtown/railway.cpp — the deepest mine's railway on map 7: the rail graph and the lorry's
// route, the junctions and their levers, the cages' crumbling floor, the crash through the wall and
// the map's set-up; the mine maps' crowbar, wall and door zones.
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Directions 0 and 1 are opposite, and so are 2 and 3.
static const i8 kRailLinks[RAIL_LINKED][4] = {
    { 7, -1, -1, -1 },   // END1
    { -1, 7, -1, -1 },   // END2
    { -1, -1, 9, -1 },   // END3
    { 9, -1, -1, -1 },   // END4
    { -1, 8, -1, -1 },   // END5
    { -1, -1, -1, 8 },   // END6
    { -1, -1, -1, 9 },   // END7
    { 1, 0, 10, -1 },    // JUNC1
    { 4, 9, 5, 11 },     // JUNC2
    { 8, 3, 12, 2 },     // JUNC3: the wall's branch leads to END7 once the lorry broke through
    { -1, -1, 11, 7 },   // STATION1
    { -1, -1, 8, 10 },   // STATION2
    { -1, -1, -1, 9 },   // CWALL
};
// The order gives the node numbers and must match the rows of kRailLinks: END1 is 0, JUNC1 is 7,
// STATION1 is 10, CWALL is 12. WALL, 13, comes last because it has a position but no links.
static const char* const kNodeNames = "END1\0END2\0END3\0END4\0END5\0END6\0END7\0JUNC1\0JUNC2\0JUNC3\0"
                                      "STATION1\0STATION2\0CWALL\0WALL\0";
// Junction and lever j belong to node RAIL_JUNCTION + j, and cage group g to RAIL_STATION + g, so
// these tables must keep the order of the nodes.
static const char* const kJunctions[3] = { "JUNCT1", "JUNCT2", "JUNCT3" };
static const char* const kLevers[3] = { "LEVER1", "LEVER2", "LEVER3" };
static const char* const kCages[2][3] = { { "CAGE1A", "CAGE1B", "CAGE1C" }, { "CAGE2A", "CAGE2B", "CAGE2C" } };
// stm_SendLorry makes an acceleration of 64 out of this; the top speed is the lorry's own.
constexpr int LORRY_SPEED = 4;
constexpr int CAGE_REACH = 204;   // a cage this near its station brings the floor down

// A working copy of kRailLinks, since the crash changes one link. stm_SetUpRailway builds it
// again.
i8 gSteamRailLinks[RAIL_LINKED][4];
i32 gSteamRailNodes[RAIL_NODES][3];
GameObject* gSteamLorry;
// The number of the lever whose turn is under way, counted from 1; 0 is none.
u8 gSteamLeverLatch;
// Bit 4 holds the cage group and the low four bits the phase: 1 waits for a cage, 2 crumbles, 3
// lets the cages go on. 0x11 is the second group waiting, 0 is no event.
u8 gSteamCageEvent;
// Kept here because the timer hands stm_RunCageCrumble nothing but the step.
i32 gSteamCrumblePoint[3];

static SteamTownState& State() { return gSteamTownState; }

// A setting is also a rail direction: 0 and 1 lie along one axis, 2 and 3 along the other, a
// quarter turn away.
u16 stm_JunctionHeading(int setting) { return setting >= 2 ? 1024 : 0; }

int stm_NextLeverSetting(int setting)
{
    // Goes 0, 2, 1, 3 and back to 0. Every change crosses to the other axis, which is what one
    // quarter turn of the table does.
    static const u8 kNext[4] = { 2, 3, 1, 0 };
    return kNext[setting & 3];
}

static void Sound3DAt(const char* name, i16 pitch, const i32 at[3])
{
    const int index = snd_FindSound(name);
    if (index >= 0) snd_PlaySound(index, pitch, -1, -1, sndf_3D, at, nullptr);
}

static LorryArea* Lorry() { return gSteamLorry ? stm_Lorry(gSteamLorry) : nullptr; }

// The object of that name whose behaviour is the given one.
static GameObject* FindWith(const char* name, ObjectCallback behave)
{
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == behave) return o;
    return nullptr;
}

static GameObject* Junction(int j) { return FindWith(kJunctions[j], stm_UpdateJunction); }

static void StartTurn(GameObject* junction)
{
    JunctionArea& a = *stm_Junction(junction);
    a.turn = JUNCTION_TURNING;
    // Always a quarter turn further; the mask wraps it, so 3072 goes on to 0. stm_UpdateJunction
    // does the turning.
    a.targetHeading = (junction->yaw + 1024) & 4095;
    Sound3DAt("JUNKTION", 3072, junction->pos);
}

static void ShowWreck()
{
    // The model index belongs to a rigid visual, so other kinds are left as they are.
    if (gSteamLorry && gSteamLorry->kind == okd_RIGID)
        gSteamLorry->visual.rigid.model = stm_Lorry(gSteamLorry)->wreckedModel;
}

// Measured on x and z only, so a difference in height does not count. Without a hero it is 0.
static i32 HeroDistance(int node)
{
    if (!gHeroObject) return 0;
    i32 v[2] = { gHeroObject->pos[0] - gSteamRailNodes[node][0], gHeroObject->pos[2] - gSteamRailNodes[node][2] };
    return mth_FastLength2D(v);
}

// --- the route ---------------------------------------------------------------------------------

void stm_StepLorry(int arrived)
{
    // The argument is the lorry's state: 0 clears the moving flag, LORRY_ASKED plans a trip, and
    // other values do nothing.
    SteamTownState& s = State();
    if (arrived == 0) {
        s.lorryMoving = 0;
        return;
    }
    // During a cage event the request is left standing, and it is taken up once the event is over.
    if (arrived != LORRY_ASKED || gSteamCageEvent != 0) return;
    // Opposite directions differ in the lowest bit, so 2 turns into 3 and 3 into 2.
    const int n = s.lorryNode, d = s.lorryDir, back = d ^ 1;
    const int ahead = gSteamRailLinks[n][d], behind = gSteamRailLinks[n][back];
    const i32 here = HeroDistance(n);
    // The lorry rolls away from the hero. It goes ahead if the node there is at least as far from
    // him as this one, and back otherwise.
    int next = behind, dir = back;
    if (ahead < 0) {
        // A dead end with the hero on the way back: it waits for him.
        if (behind >= 0 && HeroDistance(behind) < here) {
            if (LorryArea* l = Lorry()) l->state = LORRY_STANDING;
            return;
        }
    } else if (HeroDistance(ahead) >= here) {
        next = ahead, dir = d;
    }
    // No rail either way. Standing again, it can take a new touch.
    if (next < 0) {
        if (LorryArea* l = Lorry()) l->state = LORRY_STANDING;
        return;
    }
    stm_SendLorry(gSteamLorry, gSteamRailNodes[next], LORRY_SPEED);
    // Set on departure, so while lorryMoving is 1 this is the node it is heading for. Tests for a
    // lorry that stands at a node must look at both.
    s.lorryNode = i8(next);
    s.lorryDir = i8(dir);
    s.lorryMoving = 1;
    if (next < RAIL_JUNCTION || next >= RAIL_JUNCTION + 3) return;
    const int j = next - RAIL_JUNCTION;
    // True when the direction and the setting lie on different axes. Direction 0 with setting 2 is
    // across; direction 0 with setting 1 already fits.
    const bool across = (dir < 2) == (s.junctions[j] >= 2);
    if (!across) return;
    // The junction swings to take the lorry in.
    if (GameObject* junction = Junction(j))
        if (stm_Junction(junction)->turn == JUNCTION_IDLE) StartTurn(junction);
    // The setting takes the new direction at once, while the table may still be turning.
    s.junctions[j] = u8(dir);
}

// --- the levers --------------------------------------------------------------------------------

static void WatchLever(int j)
{
    SteamTownState& s = State();
    GameObject* junction = Junction(j);
    // Read once, before StartTurn below can change it, so starting and finishing do not mix in one
    // pass.
    const int t = junction ? stm_Junction(junction)->turn : JUNCTION_IDLE;
    // The latch keeps the routine going through the whole turn, even if the switch no longer reads
    // as on.
    if (!obj_IsSwitchOnByName(kLevers[j]) && gSteamLeverLatch != j + 1) return;
    if (s.lorryMoving) {
        obj_ResetSwitchesByName(kLevers[j]);   // no turning under a rolling lorry
        return;
    }
    gSteamLeverLatch = u8(j + 1);
    LorryArea* l = Lorry();
    const bool onIt = l && s.lorryNode == RAIL_JUNCTION + j;
    // Only a standing lorry is coupled, so this happens once, before the table moves, and the
    // offset is the angle between the two at rest.
    if (onIt && l->state == LORRY_STANDING && junction) {
        l->state = LORRY_COUPLED;
        l->junction = junction;
        i16 offset = 0;
        cam_GetAngleDelta(i16(gSteamLorry->yaw), i16(junction->yaw), &offset);
        l->headingOffset = offset;
    }
    if (t == JUNCTION_IDLE && junction && stm_Junction(junction)->turn == JUNCTION_IDLE) StartTurn(junction);
    // The turned state is there for a single update of the junction. This is where the lever
    // springs back, the setting moves on and the latch is released.
    if (t == JUNCTION_TURNED) {
        obj_ResetSwitchesByName(kLevers[j]);
        s.junctions[j] = u8(stm_NextLeverSetting(s.junctions[j]));
        if (onIt) {
            l->state = LORRY_STANDING;
            l->junction = nullptr;
            // The lorry has turned with the table, so its direction is now the table's new
            // setting.
            s.lorryDir = i8(s.junctions[j]);
        }
        gSteamLeverLatch = 0;
    }
}

// --- the cages ---------------------------------------------------------------------------------

static void SetCages(int group, i16 state)
{
    // The behaviour is checked as well as the name, so anything else called the same is passed
    // over. State 2 stops a cage and 1 sends it on.
    for (const char* name : kCages[group])
        for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
            if (o->behave == stm_UpdateCage) stm_Cage(o)->state = state;
}

static void WatchCages()
{
    if (gSteamCageEvent == 0) return;
    const int group = (gSteamCageEvent >> 4) & 1, phase = gSteamCageEvent & 15;
    const i32* station = gSteamRailNodes[RAIL_STATION + group];
    // Waits here, frame after frame, until one of the group's cages comes close enough to the
    // station.
    if (phase == 1) {
        int nearest = 0x7FFFFFFF;
        for (const char* name : kCages[group])
            for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1)) {
                if (o->behave != stm_UpdateCage) continue;
                // Takes the station's height, so only the distance on the ground counts.
                const i32 at[3] = { o->pos[0], station[1], o->pos[2] };
                const int d = obj_GetDistance(station, at);
                if (d < nearest) nearest = d;
            }
        if (nearest >= CAGE_REACH) return;
        SetCages(group, 2);
        gSteamCrumblePoint[0] = station[0], gSteamCrumblePoint[1] = station[1] + 1843;
        gSteamCrumblePoint[2] = station[2];
        // Needs the crumble point set above. Its first step only makes dust and starts the timer,
        // so the phase written on the next line is not lost.
        stm_RunCageCrumble(0);
        gSteamCageEvent = u8(group << 4 | 2);
        Sound3DAt("CRUMBLE", 4096, gSteamCrumblePoint);
    } else if (phase == 3) {
        // The last step of the crumbling has set phase 3. The cages ride on, and clearing the
        // event frees the crowbars and the lorry again.
        SetCages(group, 1);
        gSteamCageEvent = 0;
    }
}

void stm_RunCageCrumble(int step)
{
    const i32* p = gSteamCrumblePoint;
    const i32 ground = obj_GetGroundHeight(p);
    // Runs eleven times, 100 ms apart. The dust grows with the step, from 300 at step 0 to 400 at
    // step 10.
    for (int i = 0; i < 6; i++) {
        const i32 at[3] = { p[0], ground, p[2] };
        GameObject* puff = obj_SpawnDustPuffs(at, 1, (5 * step + 150) * 2, 10 + (mth_Rand() & 63), 6);
        // Spawned on the ground, then lifted to a random height between the crumble point and 3071
        // below it.
        if (puff) puff->pos[1] = p[1] - (mth_Rand() & 4095) * 3 / 4;
    }
    if (step < 10) {
        tim_Add(stm_RunCageCrumble, 100, step + 1);
        return;
    }
    SteamTownState& s = State();
    const int group = (gSteamCageEvent >> 4) & 1;
    // Only a lorry standing at this group's station is hit; one still on its way there is spared.
    // WatchCrash lets none but a wrecked lorry through the wall.
    if (s.lorryNode == RAIL_STATION + group && !s.lorryMoving) {
        s.lorryWrecked = 1;
        ShowWreck();
    }
    // Hands over to WatchCages, which starts the cages again. The event stays nonzero until then,
    // so no second pull can come between.
    gSteamCageEvent = u8(group << 4 | 3);
    obj_ResetSwitchesByName("LSWITCH2");
    obj_ResetSwitchesByName("LSWITCH1");
}

// --- the crash ---------------------------------------------------------------------------------

static void WatchCrash()
{
    SteamTownState& s = State();
    // lorryNode names the wall as soon as the lorry leaves for it, so the scene begins at the
    // departure and not at the impact. lorryCrashed makes it happen once.
    if (s.lorryNode != RAIL_CRASH_WALL || !s.lorryMoving || s.lorryCrashed || !s.lorryWrecked) return;
    s.lorryCrashed = 1;
    // The branch of JUNC3 that ended at the wall now leads to END7.
    gSteamRailLinks[9][2] = 6;
    // Sends the rolling lorry on to END7 in one go, past the wall's node. Its speed starts from 0
    // again.
    stm_SendLorry(gSteamLorry, gSteamRailNodes[6], LORRY_SPEED);
    s.lorryNode = 6;
    stm_RunLorryCrash(0);
}

static void Dust(const i32 at[3]) { obj_SpawnDustPuffs(at, 3, 356, 26, 12); }

static void Blast(const i32 p[3]) { obj_SpawnExplosion(p, 2, 2); }

static void SetHeroTerrain(bool on)
{
    if (!gHeroObject) return;
    if (on)
        gHeroObject->flagsA |= ofa_TERRAIN;
    else
        gHeroObject->flagsA &= ~ofa_TERRAIN;
}

// The crash as a chain of timed steps: the blast comes 3 seconds in, and the hero's line in step 6
// after 11.3 seconds. The end of that talk calls step 7, which closes the scene.
void stm_RunLorryCrash(int step)
{
    const i32* wall = gSteamRailNodes[RAIL_CRASH_WALL];
    // The scripted walks keep the hero at the height he has now.
    const i32 heroY = gHeroObject ? gHeroObject->pos[1] : 0;
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        const i32 walk[3] = { wall[0], heroY, wall[2] - 27648 };
        cam_WalkObject(nullptr, walk, 100);
        if (gSteamLorry) cam_MoveTo(gSteamLorry->pos, 180, 30, 30);
        tim_Add(stm_RunLorryCrash, 1000, 1);
        break;
    }
    case 1:
        cam_ChaseObject("MINE LORE");
        cam_ZoomTo(3900, 500, 40);
        tim_Add(stm_RunLorryCrash, 2000, 2);
        break;
    case 2: {
        const i32* n13 = gSteamRailNodes[13];
        // The point is moved on from one blast to the next, so the offsets add up: on x the three
        // lie at 0, -1638 and +2048 from the WALL marker.
        i32 p[3] = { n13[0], n13[1] - 3072, n13[2] };
        Blast(p);
        p[0] -= 1638, p[1] += 1024;
        Blast(p);
        p[0] += 3686, p[1] -= 1843;
        Blast(p);
        Sound3DAt("EXPLO02", 4096, p);
        for (int i = 0; i < 15; i++) stm_SpawnDebrisRock(p, 13312, 0, 300);
        p[1] += 819;
        Dust(p);
        p[0] -= 409, p[1] -= 1024;
        Dust(p);
        p[0] += 819;
        Dust(p);
        // Off while he is walked through the place of the wall; step 5 puts it back.
        SetHeroTerrain(false);
        const i32* end = gSteamRailNodes[6];
        const i32 walk[3] = { end[0], heroY, end[2] - 5120 };
        cam_WalkObject(nullptr, walk, 160);
        tim_Add(stm_RunLorryCrash, 200, 3);
        break;
    }
    case 3:
        // The wall's cells change 200 ms after the blasts, when the smoke and rocks are already
        // there.
        lev_ApplyCellPatch("BWALL4");
        tim_Add(stm_RunLorryCrash, 2300, 4);
        break;
    case 4:
        cam_TurnTo(0, 80);
        cam_ZoomBack(80);
        tim_Add(stm_RunLorryCrash, 4000, 5);
        break;
    case 5:
        cam_FollowHero();
        SetHeroTerrain(true);
        tim_Add(stm_RunLorryCrash, 1800, 6);
        break;
    case 6:
        scr_QueueConversation("QH_LOREEXPLODED", stm_RunLorryCrash, 7);
        trg_MarkZoneDone("E_CRASHWALL");
        // Kept in the state, so stm_SetUpRailway can mark the zone done again on the next visit.
        State().crashWallOpen = 1;
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the map's frame and set-up ----------------------------------------------------------------

void stm_WatchLorry()
{
    LorryArea* l = Lorry();
    // Comes first, because it clears or sets lorryMoving and the three checks below depend on it.
    // Without a lorry it counts as standing.
    stm_StepLorry(l ? l->state : LORRY_STANDING);
    // Copied every frame, so that the set-up can restore the last heading.
    if (gSteamLorry) State().lorryHeading = gSteamLorry->yaw;
    for (int j = 0; j < 3; j++) WatchLever(j);
    WatchCages();
    WatchCrash();
}

void stm_SetUpRailway()
{
    SteamTownState& s = State();
    // The state is played back onto the fresh map: zones, broken walls and fitted crowbars. The
    // rails follow, and the lorry after them, since it is placed by the node positions.
    if (s.crashWallOpen == 1) trg_MarkZoneDone("E_CRASHWALL");
    if (s.bombWalls[1]) lev_ApplyCellPatch("BWALL2");
    if (s.story & stf_CROWBAR1) scr_ShowObjects("CROWBAR1");
    if (s.story & stf_CROWBAR2) scr_ShowObjects("CROWBAR2");
    if (s.lorryCrashed) lev_ApplyCellPatch("BWALL4");
    obj_GetMarkerPositions(gSteamRailNodes, kNodeNames);
    std::memcpy(gSteamRailLinks, kRailLinks, sizeof gSteamRailLinks);
    gSteamRailLinks[9][2] = i8(s.lorryCrashed ? 6 : RAIL_CRASH_WALL);
    // A save's node or direction off the rails puts the lorry back at the first dead end.
    if (s.lorryNode < 0 || s.lorryNode >= RAIL_LINKED || s.lorryDir < 0 || s.lorryDir > 3)
        s.lorryNode = 0, s.lorryDir = 0;
    gSteamLorry = FindWith("MINE LORE", stm_UpdateLorry);
    if (gSteamLorry) {
        if (s.lorryWrecked) ShowWreck();
        gSteamLorry->yaw = s.lorryHeading & 4095;
        // A lorry that was rolling is put at the node it was heading for. Its height is left as
        // placed.
        gSteamLorry->pos[0] = gSteamRailNodes[s.lorryNode][0];
        gSteamLorry->pos[2] = gSteamRailNodes[s.lorryNode][2];
        const int j = s.lorryNode - RAIL_JUNCTION;
        // On a junction the table's setting goes before the saved heading, so the lorry lines up
        // with the rails on it.
        if (j >= 0 && j < 3) gSteamLorry->yaw = stm_JunctionHeading(s.junctions[j]);
    }
    for (int j = 0; j < 3; j++)
        if (GameObject* junction = Junction(j)) {
            junction->yaw = stm_JunctionHeading(s.junctions[j]);
            stm_Junction(junction)->targetHeading = junction->yaw;
        }
    gSteamLeverLatch = 0;
    // A turn or a cage event left half done is not taken up again.
    gSteamCageEvent = 0;
    Sound3DAt("LORRY", 4096, gSteamRailNodes[RAIL_STATION]);
    Sound3DAt("LORRY", 4096, gSteamRailNodes[RAIL_STATION + 1]);
}

// --- the mine maps' zones ----------------------------------------------------------------------

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

void stm_UseCrowbar(const char* name)
{
    SteamTownState& s = State();
    // Any other name counts as the first crowbar.
    const bool second = std::strcmp(name, "E_CROWBAR2") == 0;
    const char* crowbar = second ? "CROWBAR2" : "CROWBAR1";
    const u32 bit = second ? stf_CROWBAR2 : stf_CROWBAR1;
    // Fitting the bar does not end the call: the bit is now set, so the same use goes on to pull
    // it.
    if (inv_GetCount("Q_BRECHSTANGE") > 0) {
        inv_RemoveItem("Q_BRECHSTANGE", 1);
        scr_ShowObjects(crowbar);
        s.story |= bit;
        Say("QH_FIXEDCROWBAR");
    }
    if (!(s.story & bit)) {
        Say("QH_NOCROWBAR");
        return;
    }
    if (gSteamCageEvent != 0) return;   // a pull while the cages run does nothing
    // Phase 1 for the group of this crowbar; WatchCages takes it from here, and the request below
    // only moves the bar.
    gSteamCageEvent = second ? 0x11 : 0x01;
    if (GameObject* bar = FindWith(crowbar, stm_UpdateCrowbar)) stm_Crowbar(bar)->requestWord = 1;
}

void stm_UseCrashWall(const char*) { Say("QH_CRASHWALL"); }

void stm_UseLiftDoor(const char*)
{
    // Once the lorry has crashed the zone has nothing more to say.
    if (!State().lorryCrashed) Say("QH_LIFTDOOR");
}

void stm_UseBombWall(const char* name)
{
    static const struct {
        const char* zone;
        const char* patch;
        i32 point[3];
    } kWalls[3] = { { "E_BWALL", "BWALL", { 103424, 0, 72704 } },
                    { "E_BWALL2", "BWALL2", { 57344, 0, 118374 } },
                    { "E_BWALL3", "BWALL3", { 90112, 0, 87040 } } };
    int w = 0;
    while (w < 3 && std::strcmp(kWalls[w].zone, name) != 0) w++;
    // A zone name that is not in the table does nothing and costs no dynamite.
    if (w == 3) return;
    if (inv_GetCount("Q_TNT") <= 0) {
        Say("QH_EXAMINEBOMBWALL");
        if (w == 0) quest_Add("QUESTLOG_BOMBWALL");
        return;
    }
    // The blast goes off as in a scene.
    gGameMode |= mode_SEQUENCE;
    obj_SpawnExplosion(kWalls[w].point, 3, 3);
    gGameMode &= ~mode_SEQUENCE;
    lev_ApplyCellPatch(kWalls[w].patch);
    inv_RemoveItem("Q_TNT", 1);
    trg_MarkZoneDone(name);
    // Kept in the state so that a map's set-up can patch the wall again, as stm_SetUpRailway does
    // for BWALL2.
    State().bombWalls[w] = 1;
    Sound3DAt("EXPLO02", 4096, kWalls[w].point);
    // Only the first wall belongs to the quest and has a line of its own.
    if (w == 0) {
        quest_AddDone("QUESTLOG_BOMBWALL");
        Say("QH_WALLEXPLODED");
    }
}
