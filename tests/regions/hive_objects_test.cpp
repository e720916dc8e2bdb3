// The hive's objects: the table's rows, the web cut from either side, the terminal's spin, the
// vision field's fade and strike, the teleport key's one remark, the tentacle's part boxes and
// the NPC table.
#include <cstring>

#include "foundation/transform.h"
#include "tests/regions/hive_fixture.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/traps.h"

namespace {

using namespace hive_fixture;

// Spawns rows of the object table and calls their update, draw and pick-up functions directly,
// reading the record after a known number of frames. Spawn does by hand what placing an object
// needs: a record of the right kind, position, type and flags, then the row's init. SetUp also
// clears the conversation queue and the stone message, globals that would otherwise carry a remark
// from one test into the next.
class HiveObjectsTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        gConversationQueue = {};
        gHiveStoneMessage = 0;
    }
    // An object of that table row, placed at kAt facing yaw, its init run.
    GameObject* Spawn(const char* key, u16 yaw = 0)
    {
        for (ObjectType* t = hiv_GetObjectTable(); t->key; t++) {
            if (std::strcmp(t->key, key) != 0) continue;
            // Kinds 2 and 1 get an animated and a rigid record; the others, 0 and 3, get a sprite.
            GameObject* o = obj_Create(t->kind == 2 ? okd_ANIMATED : t->kind == 1 ? okd_RIGID : okd_SPRITE);
            if (!o) return nullptr;
            for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = kAt[k];
            o->yaw = yaw;
            // Type, flags and mask are in place before init runs, since init is handed nothing but
            // the object.
            o->objectType = t;
            o->flagsA |= t->flagsA;
            o->typeMask |= t->typeMask;
            if (t->init) t->init(o);
            return o;
        }
        // An unknown key fails the test here, while a full pool returns null without a word, so
        // callers check the pointer.
        ADD_FAILURE() << key;
        return nullptr;
    }
};

TEST_F(HiveObjectsTest, TheObjectTableHoldsItsRows)
{
    // The rows stand in table order, and the later lookups by index rely on it: 22 is TPORT_SYM
    // and 23 is H_VISION_FX. The switches cross over, H_SWITCH3 with model HSWITCH_2 and H_SWITCH2
    // with HSWITCH_3.
    const struct {
        u8 kind;
        const char* key;
        const char* model;
        u32 flagsA, typeMask;
        void (*init)(GameObject*);
    } cases[] = {
        { 1, "H_DOOR", "OO_DOOR", 0x60, 0x4000, hiv_InitPlasmaDoor },
        { 1, "H_BRIDGE_SEG", "OLDONESBRIDGE2", 0, 0x8000, obj_InitBridgeSegment },
        { 2, "H_BRIDGE_CTRL", "HIVEBRIDGE", 0, 0x8000, obj_InitBridgeControl },
        { 1, "H_TRAP1", "HSTTRAP_1", 0, 0x8040000, hiv_InitStalagmite },
        { 1, "H_TRAP2", "HSTTRAP_2", 0, 0x8040000, hiv_InitStalagmite },
        { 1, "H_TRAP3", "HSTTRAP_3", 0, 0x8040000, hiv_InitStalagmite },
        { 2, "H_TRAP_TENTACLE", "TENTACLE", 0, 0x40000, hiv_InitTentacle },
        { 1, "H_SWITCH1", "HSWITCH_1", 0, 0x80000, obj_InitModelSwitch },
        { 1, "H_SWITCH3", "HSWITCH_2", 0, 0x80000, obj_InitModelSwitch },
        { 1, "H_SWITCH2", "HSWITCH_3", 0, 0x80000, obj_InitModelSwitch },
        { 2, "H_SPIDERWEB", "SPIDERWEB", 0x60, 0x10000000, hiv_InitWeb },
        { 2, "H_SPIDERWEB2", "SPIDERWEB2", 0x60, 0x10000000, hiv_InitWeb },
        { 2, "H_SPIDERWEB3", "SPIDERWEB3", 0x60, 0x10000000, hiv_InitWeb },
        { 2, "H_SPIDERWEBS", "SPIDERWEBS", 0x60, 0x10000000, hiv_InitWeb },
        { 0, "H_TRAPFIRE", nullptr, 0, 0x40000, obj_InitFireTrap },
        { 0, "H_TRAPARROW", nullptr, 0, 0x40000, obj_InitFireTrap },
        { 2, "H_STALAGMIT2", "STADOOR2", 0, 0x4000, hiv_InitStalagmiteDoor },
        { 2, "H_STALAGMIT3", "STADOOR3", 0, 0x4000, hiv_InitStalagmiteDoor },
        { 2, "H_STALAGMIT4", "STADOOR4", 0, 0x4000, hiv_InitStalagmiteDoor },
        { 1, "H_LEVER", "HLEVER", 0, 0x80000, hiv_InitLever },
        { 3, "H_BSWEB", "NETZ", 0, 0, nullptr },
        { 1, "H_INFOTERM", "HINFOTERM", 0, 0, hiv_InitInfoTerminal },
        { 0, "TPORT_SYM", "TPORT_SYM", 0x2002, 0x4, obj_InitPickupItem },
        { 0, "H_VISION_FX", "BLINKSTAR", 0x64, 0x800000, hiv_InitVisionField },
    };
    const ObjectType* t = hiv_GetObjectTable();
    for (const auto& c : cases) {
        ASSERT_NE(t->key, nullptr) << c.key;
        EXPECT_EQ(t->kind, c.kind) << c.key;
        EXPECT_STREQ(t->key, c.key);
        // A row without a model is compared as a dash on both sides.
        EXPECT_STREQ(t->model ? t->model : "-", c.model ? c.model : "-") << c.key;
        EXPECT_EQ(t->flagsA, c.flagsA) << c.key;
        EXPECT_EQ(t->typeMask, c.typeMask) << c.key;
        EXPECT_EQ(t->init, c.init) << c.key;
        EXPECT_EQ(t->amount, 1) << c.key;
        // The teleport key is the one row with an event; in the others it must be null.
        EXPECT_EQ(t->event, std::strcmp(c.key, "TPORT_SYM") ? nullptr : hiv_PickUpTeleportKey) << c.key;
        t++;
    }
    EXPECT_EQ(t->key, nullptr);
    EXPECT_STREQ(hiv_GetObjectTable()[22].animation, "TELEKEY");
    EXPECT_STREQ(hiv_GetObjectTable()[22].pickupSound, "KEY");
    EXPECT_STREQ(hiv_GetObjectTable()[23].animation, "STAR");
}

// Both lists end with a null: the animation names of the first figure after STAND, and the table
// itself after its two rows.
TEST_F(HiveObjectsTest, TheNpcTableHoldsShachAndTheFather)
{
    const NpcType* n = hiv_GetNpcTable();
    EXPECT_STREQ(n[0].key, "H_SHACH");
    EXPECT_STREQ(n[0].model, "SHACH_INJURED");
    EXPECT_EQ(n[0].walkSpeed, 6);
    EXPECT_STREQ(n[0].animNames[0], "STAND");
    EXPECT_EQ(n[0].animNames[1], nullptr);
    EXPECT_STREQ(n[1].key, "S_DADY");
    EXPECT_STREQ(n[1].model, "STEAMER_PAPA");
    EXPECT_STREQ(n[1].animNames[1], "WALK");
    EXPECT_EQ(n[1].walkSpeed, 48);
    EXPECT_EQ(n[2].key, nullptr);
}

// A web across the passage (east-west, 4096 wide): a weapon cuts it from the far side of the
// hero, never from his own, and only while the hero stands within its span.
TEST_F(HiveObjectsTest, AWebIsCutOnlyAcrossTheLineFromTheHeroWithinItsSpan)
{
    // The web reaches 2048 to either side of its middle, so a hero at -1500 is within the span and
    // one at 6000 is not. A sword at 512 with the hero at 1024 is on his own side of the line and
    // must not cut.
    const struct {
        i32 heroX, heroZ;   // from the web's middle
        i32 swordZ;
        bool cut;
    } cases[] = {
        { 0, 1024, -1024, true },  { 0, -1024, 1024, true },    { 0, 1024, 512, false },
        { 0, -1024, -512, false }, { 6000, 1024, -1024, false }, { -1500, 1024, -1024, true },
    };
    for (const auto& c : cases) {
        GameObject* web = Spawn("H_SPIDERWEB");
        ASSERT_NE(web, nullptr);
        EXPECT_NE(hiv_Web(web)->web.box, nullptr);
        hero->pos[0] = kAt[0] + c.heroX, hero->pos[2] = kAt[2] + c.heroZ;
        GameObject* sword = obj_Create(okd_SENSOR);
        ASSERT_NE(sword, nullptr);
        // A bare sensor with this type bit passes for a swung weapon; the web's update finds it in
        // the pool by itself.
        sword->typeMask = 0x1000;
        sword->pos[0] = hero->pos[0], sword->pos[1] = kGround, sword->pos[2] = kAt[2] + c.swordZ;
        hiv_UpdateWeb(web);
        EXPECT_EQ(web->state == 2, c.cut) << c.heroX << " " << c.heroZ << " " << c.swordZ;
        // The collision box goes with the cut, which opens the passage; an uncut web keeps it.
        EXPECT_EQ(hiv_Web(web)->web.box == nullptr, c.cut);
        col_RemoveBox(web);
        // Web and sword are flagged as removed before the next case, where an old sword might cut
        // the new web.
        web->flagsA |= ofa_REMOVED;
        sword->flagsA |= ofa_REMOVED;
    }
}

TEST_F(HiveObjectsTest, TheTerminalSpinsUpTurnsAndSpinsDown)
{
    GameObject* t = Spawn("H_INFOTERM");
    ASSERT_NE(t, nullptr);
    // hiv_SetTerminalSpin looks its terminal up by name, and Spawn gives none.
    t->name = "TERM";
    EXPECT_EQ(t->behave, hiv_UpdateSpinner);
    SpinnerArea* s = hiv_Spinner(t);
    hiv_UpdateSpinner(t);
    EXPECT_EQ(t->roll, 0);
    hiv_SetTerminalSpin("TERM", 1);
    EXPECT_EQ(s->requestWord, HIVE_SPIN_UP);
    for (int i = 0; i < 64; i++) hiv_UpdateSpinner(t);
    EXPECT_EQ(s->requestWord, HIVE_SPINNING);
    const u16 r = t->roll;
    hiv_UpdateSpinner(t);
    // The cast keeps the difference right when roll wraps past 65535: from 64512 it goes to 1024,
    // and 1024 - 64512 in 16 bits is again 2048.
    EXPECT_EQ((u16)(t->roll - r), 2048);
    hiv_SetTerminalSpin("TERM", 0);
    EXPECT_EQ(s->requestWord, HIVE_SPIN_DOWN);
    for (int i = 0; i < 64; i++) hiv_UpdateSpinner(t);
    EXPECT_EQ(s->requestWord, HIVE_SPIN_STILL);
    EXPECT_EQ(s->speed, 0);
}

// Switched off, the field loses 8 a frame: 256 frames at most, then it draws nothing.
TEST_F(HiveObjectsTest, ASwitchedOffFieldFadesWithin256Frames)
{
    // Far outside the field's reach, so the fade is watched without a strike.
    PlaceHero(40000);
    GameObject* f = Spawn("H_VISION_FX");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->draw, hiv_DrawVisionField);
    EXPECT_EQ(f->hitPoints, 2047);
    // The switch bit shares hitPoints with the energy, so it is added with an or and the 2047 of
    // energy stays.
    f->hitPoints |= HIVE_FIELD_OFF;
    int frames = 0;
    while ((f->hitPoints & HIVE_FIELD_ENERGY) && frames < 300) hiv_DrawVisionField(f), frames++;
    // After 255 frames 2040 is gone and 7 is left; the next frame must stop at 0, because going
    // below would spoil the switch bit in the same word.
    EXPECT_LE(frames, 256);
    EXPECT_GE(frames, 255);
    EXPECT_EQ(f->hitPoints, HIVE_FIELD_OFF);
}

// The strike comes from the draw function, so calling it is enough. The second half runs the same
// field for as many frames with the hero at 9000, after giving back his hit points and clearing
// the state the strike may have left.
TEST_F(HiveObjectsTest, TheFieldStrikesDownAHeroWithin6144)
{
    PlaceHero(6000);
    GameObject* f = Spawn("H_VISION_FX");
    ASSERT_NE(f, nullptr);
    int frames = 0;
    while (hero->hitPoints && frames < 30) hiv_DrawVisionField(f), frames++;
    EXPECT_EQ(hero->hitPoints, 0);
    EXPECT_LT(frames, 30);
    // Beyond its reach the hero keeps his hit points.
    hero->hitPoints = 40;
    hero->state = 0;
    PlaceHero(9000);
    for (int i = 0; i < 30; i++) hiv_DrawVisionField(f);
    EXPECT_EQ(hero->hitPoints, 40);
}

TEST_F(HiveObjectsTest, ASecondTeleportKeyMakesNoSecondRemark)
{
    GameObject* k1 = Spawn("TPORT_SYM");
    // Both keys exist before the first is picked up, so the second must be silenced at its pick-up
    // and not at its creation. It is still taken from the world.
    GameObject* k2 = Spawn("TPORT_SYM");
    ASSERT_NE(k1, nullptr);
    ASSERT_NE(k2, nullptr);
    hiv_PickUpTeleportKey(k1);
    EXPECT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[0].key, "ODRICK_FOUNDSTONE");
    hiv_PickUpTeleportKey(k2);
    EXPECT_EQ(gConversationQueue.count, 1);
    EXPECT_NE(k1->flagsA & ofa_REMOVED, 0u);
    EXPECT_NE(k2->flagsA & ofa_REMOVED, 0u);
}

// The tentacle's part boxes go to their vertices in the drawn frame; a box never made is skipped.
TEST_F(HiveObjectsTest, TheTentaclePlacesItsPartBoxesAndSkipsAMissingOne)
{
    GameObject* t = Spawn("H_TRAP_TENTACLE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pos[1], kGround);
    EXPECT_NE(t->flagsB & ofb_DRAWHOOK, 0u);
    EXPECT_EQ(t->radius, 819);
    TrapArea& a = t->area.trap;
    EXPECT_EQ(a.trapKind, tkd_TENTACLE);
    GameObject* box = obj_Create(okd_SENSOR);
    ASSERT_NE(box, nullptr);
    // Drops the boxes that init may have made, so that one known box is left among null entries
    // that have to be skipped.
    for (GameObject*& b : a.partBox) b = nullptr;
    a.partBox[1] = box;
    // Part 1 is tied to vertex 2 on purpose: a mix-up of part number and vertex number would put
    // the box at 1001 instead of 1100.
    a.partIndex[1] = 2;
    const ShortVector verts[3] = { { 0, 0, 0, 0 }, { 1, 1, 1, 0 }, { 100, 200, -300, 0 } };
    Matrix m = {};
    // 4096 stands for 1.0, so the matrix does not turn or scale and the result is the vertex plus
    // the translation: 3000 - 300 = 2700.
    m.m[0] = m.m[4] = m.m[8] = 4096;
    m.t[0] = 1000, m.t[1] = 2000, m.t[2] = 3000;
    gTransformUnit.R = m;
    hiv_PlaceTentacleHitBoxes(t, verts);
    EXPECT_EQ(box->pos[0], 1100);
    EXPECT_EQ(box->pos[1], 2200);
    EXPECT_EQ(box->pos[2], 2700);
}

TEST_F(HiveObjectsTest, TheStalagmiteTrapHangsHighAndCountsItsIndex)
{
    // The counter is global and goes on from whatever was spawned before, so it is set back to
    // make the indices 0 and 1.
    gNextTrapIndex = 0;
    GameObject* a = Spawn("H_TRAP1");
    GameObject* b = Spawn("H_TRAP2");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->pos[1], kGround + 12288);
    EXPECT_EQ(a->area.trap.trapIndex, 0);
    EXPECT_EQ(b->area.trap.trapIndex, 1);
    EXPECT_EQ(a->attack, rul_FindAttack("W_STALAGMIT"));
}

}   // namespace
