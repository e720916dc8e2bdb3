// The forest's cable cars, the bell that calls them and the rafts with their saved records.
#include <cstring>
#include <memory>

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "tests/regions/forest_fixture.h"

namespace {

using namespace forest_fixture;

// Exercises the cable cars, their bells and the rafts by calling the init and update functions
// directly, with riders and contacts written in by hand where the game's collision would set them.
// The fixture lays two waypoints that name each other, and a car takes its two ends from them, so
// they must exist before frs_InitCableCar. Bells and raft calls find their object by name. A
// further set of tests writes an object's record, disturbs the object and loads it back. The ends
// are multiples of 64, the unit of a waypoint, so no rounding enters the expected places.
constexpr i32 kEndAX = 8192, kEndBX = 8192 + 9984, kRailZ = 16384;

class ForestRidingTest : public ForestTest {
protected:
    Waypoint nodes[2] = {};
    void SetUp() override
    {
        ForestTest::SetUp();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        snd_CleanUp();
        snd_InitChannels(4, 16);
        LoadSounds({ "CABLECAR", "BELL", "WOOD1" });
        const i32 xs[2] = { kEndAX, kEndBX };
        // Coordinates are stored in units of 64: 8192 becomes 128 and 18176 becomes 284. 0xFFFF
        // marks a link without a neighbour, and 1 - i links the two nodes to each other.
        for (int i = 0; i < 2; i++) {
            nodes[i].x = u16(xs[i] / 64), nodes[i].y = u16(kGround / 64), nodes[i].z = u16(kRailZ / 64);
            for (u16& n : nodes[i].next) n = 0xFFFF;
            nodes[i].next[0] = u16(1 - i);
        }
        gWaypoints = nodes;
        gWaypointCount = 2;
    }
    void TearDown() override
    {
        snd_InitChannels(4, 16);
        snd_CleanUp();
        ForestTest::TearDown();
    }
    static GameObject* Rigid(const char* name, i32 x, i32 z)
    {
        GameObject* o = obj_Create(okd_RIGID);
        EXPECT_NE(o, nullptr);
        // The object keeps the pointer itself, so the string must outlive it or the name must be
        // cleared first.
        o->name = name;
        o->pos[0] = x, o->pos[1] = kGround, o->pos[2] = z;
        return o;
    }
    // The car starts 300 beyond end A so that a test can see frs_InitCableCar move it onto the
    // end.
    GameObject* Car(const char* name = "CABLE1", i32 x = kEndAX + 300)
    {
        GameObject* car = Rigid(name, x, kRailZ);
        frs_InitCableCar(car);
        return car;
    }
    // Writes the rider straight into the car's box, so no collision pass is needed for the car to
    // see the hero aboard.
    void Ride(GameObject* obj, bool on) { frs_CableCar(obj)->box->rider = on ? hero : nullptr; }
};

// The states followed here are 2 for waiting at an end, 0 for travelling to B, 1 for travelling to
// A and 3 for having arrived with the rider still aboard. The step out of 3 needs the rider gone;
// without it a passenger would be carried back and forth.
TEST_F(ForestRidingTest, ACarShuttlesExactlyBetweenItsEnds)
{
    GameObject* car = Car();
    CableCarArea* c = frs_CableCar(car);
    EXPECT_EQ(car->pos[0], kEndAX);
    EXPECT_EQ(c->state, 2);
    EXPECT_EQ(c->direction[0], 4096);
    Ride(car, true);
    int frames = 0;
    // At 16 a frame 32 updates bring the timer to exactly 512, which is not yet past it; the 33rd
    // makes 528 and the car leaves.
    for (; c->state == 2 && frames < 100; frames++) frs_UpdateCableCar(car);
    EXPECT_EQ(frames, 33) << "it leaves once the timer passes 512";
    EXPECT_EQ(c->state, 0);
    EXPECT_EQ(Pitches("CABLECAR").size(), 1u);
    gFrameStep = 8192;   // a step of 64 whatever the frame step
    const i32 x0 = car->pos[0];
    frs_UpdateCableCar(car);
    EXPECT_EQ(car->pos[0] - x0, 64);
    gFrameStep = 4096;
    // The largest place is recorded in flight, because a car that overshoots and is then set back
    // would still pass a check of its final place. The ends are 9984 apart, which is 156 steps of
    // 64.
    i32 most = car->pos[0];
    for (frames = 0; c->state == 0 && frames < 400; frames++) {
        frs_UpdateCableCar(car);
        most = std::max(most, car->pos[0]);
    }
    EXPECT_EQ(c->state, 3);
    EXPECT_EQ(car->pos[0], kEndBX);
    EXPECT_EQ(most, kEndBX) << "never past its end";
    EXPECT_FALSE(car->flagsA & ofa_SOUND) << "its travel sound stops on arrival";
    frs_UpdateCableCar(car);
    EXPECT_EQ(c->state, 3) << "it waits for the rider to leave";
    Ride(car, false);
    frs_UpdateCableCar(car);
    EXPECT_EQ(c->state, 2);
    Ride(car, true);
    i32 least = car->pos[0];
    // This loop spans both the wait in state 2 and the trip back, so its bound is larger than that
    // of the trip out.
    for (frames = 0; c->state != 3 && frames < 500; frames++) {
        frs_UpdateCableCar(car);
        least = std::min(least, car->pos[0]);
    }
    EXPECT_EQ(car->pos[0], kEndAX);
    EXPECT_EQ(least, kEndAX);
}

TEST_F(ForestRidingTest, ACarWithoutTwoDistinctEndsWaits)
{
    struct Case {
        const char* why;
        u32 nodeCount;
        u16 neighbour;
    } cases[] = { { "no waypoints", 0, 1 }, { "its own neighbour", 1, 0 }, { "no neighbour", 1, 0xFFFF } };
    // In all three cases the second end is absent or equal to the first. 60 frames are well past
    // the 33 after which a car with two ends leaves, so a car still in state 2 has refused to go.
    for (const Case& k : cases) {
        gWaypointCount = k.nodeCount;
        nodes[0].next[0] = k.neighbour;
        GameObject* car = Car();
        CableCarArea* c = frs_CableCar(car);
        Ride(car, true);
        for (int f = 0; f < 60; f++) frs_UpdateCableCar(car);
        EXPECT_EQ(c->state, 2) << k.why;
        // With a count of 0 there is no waypoint at kEndAX to take, so the place is checked
        // against the car's own end.
        EXPECT_EQ(car->pos[0], c->endA[0]) << k.why;
        Ride(car, false);
    }
}

TEST_F(ForestRidingTest, TheBellRingsForArrowsAndWeaponsOnceIn500Ticks)
{
    GameObject* car = Car();
    // The text after the first four characters names the car, so "BELLCABLE1" calls "CABLE1". The
    // place of the bell matters too: beyond B, it calls the car to that end.
    GameObject* bell = Rigid("BELLCABLE1", kEndBX + 2048, kRailZ);
    frs_InitBell(bell);
    // The stick has the attack bit but no weapon's name and the blade has the name but not the
    // bit, so neither may ring; the arrow has both.
    GameObject* stick = obj_Create(okd_LOGIC);
    stick->name = "STICK";
    stick->typeMask = 0x1000;
    GameObject* blade = obj_Create(okd_LOGIC);
    blade->name = "WARA_SWORD";
    GameObject* arrow = obj_Create(okd_LOGIC);
    arrow->name = "BOW_ARROW";
    arrow->typeMask = 0x1000;
    // One strike is also one update, so a strike that does not ring still moves the bell's timer
    // on.
    auto strike = [&](GameObject* with) {
        bell->flagsA |= ofa_TOUCHING;
        bell->firstContact = 0;
        gContactTable[0].other = with;
        frs_UpdateBell(bell);
    };
    strike(stick);
    strike(blade);   // a weapon's name without the hero's attack bit
    EXPECT_TRUE(Pitches("BELL").empty());
    EXPECT_EQ(frs_CableCar(car)->state, 2);
    strike(arrow);
    EXPECT_EQ(Pitches("BELL").size(), 1u);
    EXPECT_EQ(frs_CableCar(car)->state, 0) << "a bell at B calls a car standing on A to B";
    // The car is put back to waiting by hand, so a second call would show as a change of state.
    frs_CableCar(car)->state = 2;
    strike(arrow);
    EXPECT_EQ(Pitches("BELL").size(), 1u) << "the second strike within 500 is ignored";
    EXPECT_EQ(frs_CableCar(car)->state, 2);
    // The ignored arrow and these seven sticks make eight updates since the ring, and 8 x 64 = 512
    // is past 500, so the next arrow rings again.
    for (int f = 0; f < 7; f++) strike(stick);
    strike(arrow);
    EXPECT_EQ(Pitches("BELL").size(), 2u) << "500 at 64 a frame has passed";
}

TEST_F(ForestRidingTest, ABellNearEndACallsTheCarBackOrSendsItOn)
{
    GameObject* car = Car();
    GameObject* bell = Rigid("BELLCABLE1", kEndAX - 2048, kRailZ);
    frs_InitBell(bell);
    GameObject* arrow = obj_Create(okd_LOGIC);
    arrow->name = "WARB_AXE";
    arrow->typeMask = 0x1000;
    bell->flagsA |= ofa_TOUCHING;
    // The subscript also sets firstContact to 0, so the entry written is the one the bell will
    // read.
    gContactTable[bell->firstContact = 0].other = arrow;
    frs_UpdateBell(bell);
    EXPECT_EQ(frs_CableCar(car)->state, 0) << "on A it goes to B";
    car->pos[0] = kEndBX;
    frs_CableCar(car)->state = 2;
    // Clearing the timer stands in for the 500 ticks between two rings; the contact from before is
    // still in place.
    frs_Bell(bell)->timer = 0;
    frs_UpdateBell(bell);
    EXPECT_EQ(frs_CableCar(car)->state, 1) << "elsewhere it comes to A";
}

TEST_F(ForestRidingTest, ABellOfFourCharactersOrNamingNoCarCallsNothing)
{
    GameObject* car = Car();
    GameObject* arrow = obj_Create(okd_LOGIC);
    arrow->name = "BOW_ARROW";
    arrow->typeMask = 0x1000;
    for (const char* name : { "BEL", "BELL", "BELLCABLE9" }) {
        // The copy is exactly as long as the name, so reading a car's name beyond the end of "BEL"
        // would leave the buffer and a memory checker can report it.
        std::unique_ptr<char[]> own(new char[std::strlen(name) + 1]);
        std::strcpy(own.get(), name);
        GameObject* bell = Rigid(own.get(), kEndAX - 2048, kRailZ);
        frs_InitBell(bell);
        bell->flagsA |= ofa_TOUCHING;
        gContactTable[bell->firstContact = 0].other = arrow;
        frs_UpdateBell(bell);
        EXPECT_EQ(frs_CableCar(car)->state, 2) << name;
        // The buffer is freed at the end of this turn while the object stays in the pool, so its
        // name is cleared before a later search can compare it.
        bell->flagsA |= ofa_REMOVED;
        bell->name = nullptr;
    }
}

// Builds on the riding fixture for its hero, pool and sounds. The flag picks the init function of
// the second raft, and a test must then call the update that belongs to it.
class ForestRaftTest : public ForestRidingTest {
protected:
    GameObject* Raft(const char* name, bool second = false)
    {
        GameObject* r = Rigid(name, 8192, 8192);
        r->water = kWater;
        second ? frs_InitRaft2(r) : frs_InitRaft(r);
        return r;
    }
};

TEST_F(ForestRaftTest, ARaftWaitsForItsFirstRiderThenGlidesToItsTarget)
{
    GameObject* raft = Raft("RAFT");
    RaftArea* r = frs_Raft(raft);
    // A progress of -1 means no trip; 0 or more is the way covered so far.
    EXPECT_EQ(r->progress, -1);
    EXPECT_EQ(r->turn, 0xFFFF);
    const i32 target[3] = { 8192 + 8000, 0, 8192 };
    // The last argument 0 leaves the raft unactivated: it has a trip but stays at progress 0 until
    // an update finds a rider.
    frs_MoveRaft("RAFT", target, 0);
    ASSERT_EQ(r->progress, 0);
    frs_UpdateRaft(raft);
    EXPECT_EQ(raft->pos[1], kWater + 204);
    EXPECT_EQ(r->progress, 0) << "not activated yet";
    r->box->rider = hero;
    PlaceHero(-40000);
    frs_UpdateRaft(raft);
    EXPECT_EQ(r->activated, 1);
    EXPECT_EQ(r->progress, 800) << "fast while the hero is far";
    EXPECT_EQ(r->dip, 0) << "boarding dips it";
    EXPECT_EQ(frs_PollRaftRider("RAFT"), 1);
    // The trip is 8000 long, so at 800 an update it takes about ten; 20 leaves room without
    // letting a stuck raft run on.
    for (int f = 0; f < 20 && r->progress != -1; f++) frs_UpdateRaft(raft);
    EXPECT_EQ(r->progress, -1);
    EXPECT_EQ(raft->pos[0], target[0]);
    EXPECT_EQ(r->startX, target[0]);
    // Arrival is reported as 2 by one poll and then dropped, so a caller that polls twice must
    // keep the first answer.
    EXPECT_EQ(frs_PollRaftRider("RAFT"), 2);
    EXPECT_EQ(frs_PollRaftRider("RAFT"), 0) << "once";
}

TEST_F(ForestRaftTest, ARaftSent203AwayStaysIdle)
{
    for (bool second : { false, true }) {
        GameObject* raft = Raft(second ? "RAFT2" : "RAFT", second);
        // The raft is activated first, so that staying idle can come from the short distance and
        // not from waiting for a rider. A trip needs at least 204.
        frs_ActivateRaft(second ? "RAFT2" : "RAFT");
        const i32 near[3] = { raft->pos[0] + 203, 0, raft->pos[2] };
        frs_MoveRaft(second ? "RAFT2" : "RAFT", near, 1);
        EXPECT_EQ(frs_Raft(raft)->progress, -1) << second;
        const i32 x = raft->pos[0];
        for (int f = 0; f < 10; f++) second ? frs_UpdateRaft2(raft) : frs_UpdateRaft(raft);
        EXPECT_EQ(raft->pos[0], x) << second;
    }
}

TEST_F(ForestRaftTest, ASavedRaftLoadsBackWithin512AndOnTheSameTrip)
{
    GameObject* raft = Raft("RAFT2", true);
    RaftArea* r = frs_Raft(raft);
    const i32 target[3] = { 40000, 0, 30000 };
    frs_MoveRaft("RAFT2", target, 1);
    for (int f = 0; f < 50; f++) frs_UpdateRaft2(raft);
    raft->yaw = 1234;
    u8 record[RAFT_RECORD_SIZE];
    // The filler makes a field that frs_SaveRaft leaves unwritten stand out, where a zeroed buffer
    // might pass by chance.
    std::memset(record, 0xEE, sizeof record);
    frs_SaveRaft("RAFT2", record);
    EXPECT_EQ(byt_Get32(record + 4), u32(r->phase));
    EXPECT_EQ(byt_Get32(record + 8), u32(8192));
    EXPECT_EQ(byt_Get32(record + 16), u32(40000));
    EXPECT_EQ(byt_Get32(record + 20), u32(30000));
    EXPECT_EQ(byt_Get32(record + 24), u32(r->length));
    EXPECT_EQ(byt_Get32(record + 28), u32(50 * 16));
    EXPECT_EQ(byt_Get16(record + 32), r->turn);
    EXPECT_EQ(byt_Get16(record + 38), 1);
    EXPECT_EQ(byt_Get16(record + 42), 1234);
    // The place shares one word: x in the low ten bits, then height, then z, in units of 512.
    const u32 packed = byt_Get32(record);
    EXPECT_EQ(packed & 0x3FF, u32(raft->pos[0] / 512));
    EXPECT_EQ(packed >> 10 & 0x3FF, u32(raft->pos[1] / 512));
    EXPECT_EQ(packed >> 20 & 0x3FF, u32(raft->pos[2] / 512));
    const RaftArea before = *r;
    const i32 at[3] = { raft->pos[0], raft->pos[1], raft->pos[2] };
    const i32 elsewhere[3] = { 1000, 0, 1000 };
    // Moving the raft away first makes sure that the checks below see what frs_LoadRaft restored
    // and not what was still there.
    frs_PlaceRaft("RAFT2", elsewhere);
    u8 copy[RAFT_RECORD_SIZE];
    std::memcpy(copy, record, sizeof copy);
    frs_LoadRaft("RAFT2", record);
    EXPECT_EQ(std::memcmp(copy, record, sizeof copy), 0) << "the record is left unchanged";
    // Dividing by 512 drops the remainder, so a raft comes back at most 511 short: 8700 is stored
    // as 16 and returns as 8192, 508 less.
    for (int k = 0; k < 3; k++) {
        EXPECT_LE(at[k] - raft->pos[k], 511) << k;
        EXPECT_GE(at[k] - raft->pos[k], 0) << k;
    }
    EXPECT_EQ(r->progress, before.progress);
    EXPECT_EQ(r->length, before.length);
    EXPECT_EQ(r->targetX, before.targetX);
    EXPECT_EQ(r->startZ, before.startZ);
    EXPECT_EQ(r->ease, before.ease);
    EXPECT_EQ(raft->yaw, 1234);
}

TEST_F(ForestRaftTest, AHeightBelowZeroIsKeptInTenBits)
{
    GameObject* raft = Raft("RAFT");
    // -3 is kept as 1021 in ten bits and must be sign-extended on loading; read as unsigned it
    // would return as 522752.
    raft->pos[1] = -3 * 512;
    u8 record[RAFT_RECORD_SIZE] = {};
    frs_SaveRaft("RAFT", record);
    raft->pos[1] = 0;
    frs_LoadRaft("RAFT", record);
    EXPECT_EQ(raft->pos[1], -3 * 512);
}

// Only the height has a sign: a place below 0 or beyond the last field comes back at the nearest
// stored place, never across the map.
TEST_F(ForestRaftTest, APlaceOutsideTheFieldsIsKeptAtTheNearestStoredPlace)
{
    GameObject* raft = Raft("RAFT");
    // Clamping must come before packing: 600000 / 512 is 1171, which cut to ten bits would be 147
    // and put the raft at 75264. The height runs from -512 to 511 units, x and z from 0 to 1023.
    const struct {
        i32 in[3], out[3];
    } cases[] = {
        { { -5000, 0, 600000 }, { 0, 0, 1023 * 512 } },
        { { 530000, 300000, -1 }, { 1023 * 512, 511 * 512, 0 } },
        { { 2048, -300000, 4096 }, { 2048, -262144, 4096 } },
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 3; k++) raft->pos[k] = c.in[k];
        u8 record[RAFT_RECORD_SIZE] = {};
        frs_SaveRaft("RAFT", record);
        frs_LoadRaft("RAFT", record);
        for (int k = 0; k < 3; k++) EXPECT_EQ(raft->pos[k], c.out[k]) << c.in[0] << " axis " << k;
    }
}

TEST_F(ForestRaftTest, ALoadedTripShorterThan204IsIdle)
{
    for (bool second : { false, true }) {
        const char* name = second ? "RAFT2" : "RAFT";
        GameObject* raft = Raft(name, second);
        u8 record[RAFT_RECORD_SIZE] = {};
        // Progress 0 says that a trip is running, while the zeroed record gives it a length of 0.
        // The first update must turn that into -1, by the same limit of 204 that frs_MoveRaft
        // keeps.
        byt_Put32(record + 28, 0);   // a trip under way of length 0
        record[44] = 1;
        frs_LoadRaft(name, record);
        second ? frs_UpdateRaft2(raft) : frs_UpdateRaft(raft);
        EXPECT_EQ(frs_Raft(raft)->progress, -1) << name;
    }
}

TEST_F(ForestRidingTest, APackedCarKeepsItsPlaceTimerAndState)
{
    GameObject* car = Car();
    frs_CableCar(car)->timer = 320;
    frs_CableCar(car)->state = 3;
    u8 record[CABLE_CAR_RECORD_SIZE];
    frs_PackCableCar("CABLE1", record);
    EXPECT_EQ(byt_Get16(record + 4), 320);
    EXPECT_EQ(byt_Get16(record + 6), 3);
    // State and place are changed between packing and unpacking, so the final checks can pass only
    // through the record.
    frs_CableCar(car)->state = 2;
    car->pos[0] = 0;
    frs_UnpackCableCar("CABLE1", record);
    EXPECT_EQ(frs_CableCar(car)->state, 3);
    EXPECT_EQ(car->pos[0], kEndAX);
}

}   // namespace
