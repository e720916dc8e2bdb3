// The sample volcano: every map of region 7 loads through the map change with the hero at the entry
// he came through, the village steams, the story block comes back from a save, and the outer volcano's
// gates, rams, ball table and guards work; in the village the hero is jailed and freed, the wall is blown,
// the bucket crushed on the scale and the pipe mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "shell/gamestate.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tools/volcano_writer.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/camera.h"
#include "tests/support/scene_play.h"
#include "ui/text.h"
#include "ui/trader.h"
#include "world/script.h"
#include "world/trigger.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/lifts.h"
#include "world/timer.h"
#include "world/verbs.h"

namespace {

class VolcanoSampleTest : public VolcanoLoadTest {};

TEST_F(VolcanoSampleTest, EveryMapLoadsWithTheHeroAtHisEntry)
{
    const struct {
        int map, columns, rows;
    } sizes[] = { { 1, 88, 94 }, { 2, 76, 78 }, { 3, 94, 113 }, { 4, 74, 91 },
                  { 5, 87, 41 }, { 6, 62, 91 }, { 7, 16, 64 },  { 8, 122, 102 } };
    // Map after map, so that every entry is a real change.
    for (int entry = 0; entry < 4; entry++)
        for (const auto& s : sizes) {
            Enter(7, s.map, entry);
            if (HasFatalFailure()) return;
            EXPECT_EQ(gCurrentMapEntry, &gMapTables[7][s.map - 1]);
            EXPECT_EQ(gLevelMapColumns, s.columns) << s.map;
            EXPECT_EQ(gLevelMapRows, s.rows) << s.map;
            const LevelDesc level = vlcw_Map(s.map);
            const ObjectPlacement* e = smpl_Entry(level, entry);
            ASSERT_NE(e, nullptr) << s.map << " " << entry;
            EXPECT_EQ(gCameraFocus[0], e->pos[0] + 1024) << s.map << " entry " << entry;
            EXPECT_EQ(gCameraFocus[2], e->pos[2] + 1024) << s.map << " entry " << entry;
            if (entry) continue;
            // Every map carries the volcano's models and pictures.
            for (const char* model : { "VSMAGNET", "VSD_SWITCHON", "VSD_SAILOR4OFF", "VKUGEL", "VSCHLEUSE4" })
                EXPECT_NE(ren_FindModel(model), ren_FindModel("NO SUCH MODEL")) << s.map << " " << model;
            EXPECT_GE(ren_FindAnim(ren_FindAnimSet("FLIPPER"), "FLIPPER_PLAY"), 0) << s.map;
            EXPECT_GE(ren_FindAnim(ren_FindAnimSet("WALLFACE"), "WALLFACE_OUT"), 0) << s.map;
            for (const char* set : { "TALIS_VULCANO", "L_VSHACHW", "VS_GOLD_D", "DOKUMENTE", "BLINKSTAR" })
                EXPECT_GE(anm_FindSet(set), 0) << s.map << " " << set;
            EXPECT_GE(anm_FindAnim(anm_FindSet("OLDONE_VULCANO"), "CASTB"), 0) << s.map;
            // What each map's set-up looks for stands on it.
            const char* const named[9][4] = { {},
                                              { "GUARDJAIL", "SHACH MAGNET", "PALAVERKISTE", "VS SCHAUFEL" },
                                              { "DOOR7", "SWITCH6", "SHACH D CRYSTAL", "SHACH LIFT" },
                                              { "RAD5", "SHACHGEAR_3", "SWITCH3" },
                                              { "PLATFORMDRAGON", "SPELL EARTHQUAKE" },
                                              { "REFLECT_D", "PLATFORM4", "SHACH GUARD2", "SPELL OSHIELD" },
                                              { "PLATFORM3", "VUL SCHALTER1", "TALIS", "OLDONE" },
                                              {},
                                              {} };
            for (const char* name : named[s.map]) {
                if (!name) continue;
                EXPECT_NE(obj_FindByName(name, 0), nullptr) << s.map << " " << name;
            }
            if (s.map == 2) {
                EXPECT_NE(gVolcanoSwitchLogic, nullptr) << "door 7 is shut on a new game";
                EXPECT_NE(vlc_Area<VolcanoShachLift>(obj_FindByName("SHACH LIFT", 0))->off, 0);
            }
            if (s.map == 8) {
                for (Light* l : gVolcanoDungeon.crystalLights) EXPECT_NE(l, nullptr);
                EXPECT_NE(gVolcanoDungeon.beamPlasma, nullptr);
                EXPECT_NE(gVolcanoDungeon.beamDust, nullptr);
            }
            if (s.map == 6) {
                EXPECT_NE(gVolcanoDungeon.oldOnePlasma, nullptr);
                EXPECT_NE(gVolcanoDungeon.oldOneLightning, nullptr);
            }
        }
}

// Where no scene travels on, an exit joins the maps: the arrival map's way to the village, the
// dungeons' ways on and back, the outer volcano's to the fourth dungeon and the shooter, and the
// shooter's back.
TEST_F(VolcanoSampleTest, ExitsJoinTheMapsWhereNoSceneTravels)
{
    const struct {
        int map;
        const char* exit;
    } exits[] = { { 6, "WJ_7_1_0_0" }, { 2, "WJ_7_3_1_0" }, { 3, "WJ_7_2_2_0" }, { 4, "WJ_7_5_1_0" },
                  { 5, "WJ_7_4_2_0" }, { 8, "WJ_7_5_3_0" }, { 5, "WJ_7_8_1_0" }, { 7, "WJ_7_5_3_0" },
                  { 5, "WJ_7_7_0_0" } };
    // (Map after map, so that every entry is a real change.)
    for (const auto& e : exits) {
        Enter(7, e.map, 0);
        if (HasFatalFailure()) return;
        EXPECT_NE(trg_FindZone(e.exit), nullptr) << e.map << " " << e.exit;
    }
}

TEST_F(VolcanoSampleTest, TheVillageSteamsAndItsBlockComesBackFromASave)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    EXPECT_GE(snd_FindSound("STEAM2"), 0);
    EXPECT_EQ(gVolcanoSteam.plumeCount, 6);
    for (int i = 0; i < gVolcanoSteam.plumeCount; i++) EXPECT_EQ(gVolcanoSteam.plumes[i]->kind, okd_EMITTER) << i;
    ASSERT_NE(gVolcanoSteam.sound[0], nullptr);
    EXPECT_EQ(gVolcanoSteam.sound[0]->sound, snd_FindSound("STEAM2"));
    ASSERT_NE(gVolcanoSteam.jailBarrier, nullptr);
    for (const char* name : { "EIMERKORBATT", "VS EIMER -PLATT-" }) {
        const GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->flagsA & ofa_HIDDEN) << name;
    }
    EXPECT_EQ(obj_FindByName("SHACH MAGNET", 0)->yaw, 3072);
    // The village's people: the guard at the jail, the traders behind it, the women tinted.
    for (const char* shown : { "GUARDJAIL", "HANDELSMEISTER", "WORKER", "ZOCKERWOMAN", "SHACH PRAYER", "WOMAN3" }) {
        const GameObject* o = obj_FindByName(shown, 0);
        ASSERT_NE(o, nullptr) << shown;
        EXPECT_FALSE(o->flagsA & ofa_HIDDEN) << shown;
    }
    for (const char* hidden : { "TRADER2", "TRADER4", "HANDELSMEISTERAS" }) {
        const GameObject* o = obj_FindByName(hidden, 0);
        ASSERT_NE(o, nullptr) << hidden;
        EXPECT_TRUE(o->flagsA & ofa_HIDDEN) << hidden;
    }
    EXPECT_EQ(obj_FindByName("ZOCKERWOMAN", 0)->colour[0], 40);
    EXPECT_NE(scr_FindTypedObject("PALAVERKISTE", otm_DRAGGABLE | otm_ITEM), nullptr);

    // The fountain of the first dungeon is kept when the map is left.
    Enter(7, 2, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("MANABRUNNEN_1", 0), nullptr);
    obj_SetHitPointsByName("MANABRUNNEN_1", 321);
    gVolcanoState.steamCut = 1, gVolcanoState.jailOpened = 1, gVolcanoState.monolithProgress = 4;
    ASSERT_EQ(app_FillGameState(), 1);
    EXPECT_EQ(gVolcanoState.manaFountainLevel, 321);
    u8 saved[216];
    std::memcpy(saved, &gVolcanoState, sizeof saved);
    vlc_ResetState();
    std::memcpy(&gVolcanoState, gGameState->regionState.bytes, sizeof gVolcanoState);
    EXPECT_EQ(std::memcmp(&gVolcanoState, saved, sizeof saved), 0);

    // Back in the village with the steam cut: the boiler is quiet, the jail open.
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gVolcanoSteam.plumeCount, 2);
    EXPECT_EQ(gVolcanoSteam.jailBarrier, nullptr);
    EXPECT_TRUE(obj_FindByName("GUARDJAIL", 0)->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(obj_FindByName("TRADER3", 0)->flagsA & ofa_HIDDEN);
}

TEST_F(VolcanoSampleTest, TheVillageGreetsTurnsTheHeroBackAndAnswers)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    // The hero arrives in the village's first zone; the master's welcome and the guards' turn-backs
    // play to their ends.
    trg_SetActionPoint(gHeroObject->pos, chk_WALKIN);
    trg_Update();
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!QH_STARTSHACH" });
    tst_PlayOut();
    for (const char* zone : { "W_HANDELSM", "W_DONTLEAVE", "W_JAILDOOR", "W_ZOCKERWOMAN" }) {
        ASSERT_NE(trg_FindZone(zone), nullptr) << zone;
        vlc_HandleWalkIn(zone);
        EXPECT_NE(gGameMode & mode_SEQUENCE, 0u) << zone;
        EXPECT_EQ(tst_PlayOut().size(), 1u) << zone;
        EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u) << zone;
    }
    // Each villager is one to talk to, by the name his talk gives, and answers by the story.
    const struct {
        const char* name;
        const char* first;
    } people[] = { { "HANDELSMEISTER", "!MASTER_1TALK" }, { "BRUDER", "!BROTHER_1TALK" }, { "GRANDPA", "GRANDPA1_1TALK" },
                   { "LEGLESSGRANDPA", "GRANDPA2_1TALK" }, { "SHACH PRAYER", "!PRAYER_1TALK" }, { "SHACH FREDO", "!FREDO_1TALK" },
                   { "STALLKNECHT", "FORKBOY_1TALK" }, { "WOMAN1", "WOMAN1_1TALK" }, { "GUARD1", "GUARD_NOBODYLEAVE" },
                   { "ZOCKER", "GAMBLER_1TALK" }, { "WORKER", "!WORKER_NEEDBOMB" }, { "GUARDJAIL", "GUARD2_1TALK" },
                   { "SHACH_TRADERX", "SHACH_TRADERX_1TALK" }, { "HANDELSMEISTER2", "CANDIDATE_NOTYET" },
                   { "GUARDDUMMY", "SHACHGUARD2_IN" } };
    for (const auto& p : people) {
        GameObject* o = obj_FindByName(p.name, 0);
        ASSERT_NE(o, nullptr) << p.name;
        EXPECT_NE(o->typeMask & otm_TALKER, 0u) << p.name;
        vlc_HandleTalk(o->name);
        const std::vector<std::string> said = tst_QueuedKeys();
        ASSERT_FALSE(said.empty()) << p.name;
        EXPECT_EQ(said[0], p.first) << p.name;
        tst_PlayOut();
        // The village trader opens his shop on the first answer.
        if (std::strcmp(p.name, "SHACH_TRADERX") == 0) {
            EXPECT_NE(gGameMode & mode_TRADER, 0u);
            inv_CloseTrader();
        }
    }
    // Every line the village says has its text.
    for (const auto& p : people) EXPECT_NE(dlg_FindText(p.first), nullptr) << p.first;
}

// --- the creatures --------------------------------------------------------------------------

// A live creature or mesh creature of that behaviour, the nth of them.
GameObject* Behaving(ObjectCallback behave, int n = 0)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->behave == behave && !(o->flagsA & (ofa_REMOVED | ofa_HIDDEN)) && n-- == 0) return o;
    }
    return nullptr;
}

int LiveWithAttack(const char* name)
{
    AttackRule* a = rul_FindAttack(name);
    int n = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (a && gCurrentLive[i]->attack == a && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
    return n;
}

// The fourth dungeon's hall: the faces charge with their boxes, the droid door lets out drones and
// the ABT conjures knights, the hero standing among them.
TEST_F(VolcanoSampleTest, TheDungeonHallsCreaturesChargeReleaseAndSummon)
{
    Enter(7, 8, 0);
    if (HasFatalFailure()) return;
    GameObject* face = Behaving(vlc_UpdateFireFace);
    GameObject* door = Behaving(vlc_UpdateDroidEmitter);
    GameObject* abt = Behaving(vlc_UpdateAbt);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(Behaving(vlc_UpdateFireFace2), nullptr);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(abt, nullptr);
    ASSERT_NE(Behaving(vlc_UpdateRapid, 1), nullptr) << "two rapids";
    EXPECT_EQ(door->kind, okd_ANIMATED) << "the door is a model in the wall";
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    hero->pos[0] = face->pos[0] + 8192, hero->pos[2] = face->pos[2] - 8192, hero->pos[1] = face->ground;
    for (int k = 0; k < 3; k++) hero->prevPos[k] = hero->pos[k];
    // The fight's shared dice as a fresh game has them, whatever ran before in this process.
    gAttackCooldown = 0;
    gAttackTokenGap = 0;
    for (AttackToken& t : gAttackTokens) t = { 0, TOKEN_FREE };
    for (int g = 0; g < CREATURE_COUNTERS; g++) gCreatureCounts[g] = gCreatureCountsLast[g] = 0;
    bool charged = false;
    int drones = 0, knights = 0;
    for (int f = 0; f < 1800 && !(charged && drones && knights); f++) {
        for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
        hero->hitPoints = 200;   // he stands his ground
        ai_Update();
        obj_UpdateAll();
        charged = charged || LiveWithAttack("W_FIREFACE") > 0;
        for (drones = 0; Behaving(vlc_UpdateOldDrone, drones);) drones++;
        for (knights = 0; Behaving(vlc_UpdateHauntedKnight, knights);) knights++;
    }
    EXPECT_TRUE(charged) << "no face charged";
    EXPECT_GT(drones, 0) << "the door let out no drone";
    EXPECT_GT(knights, 0) << "the ABT conjured no knight";
}

// Map 6: Arkan sits by Talis, with his seated and frozen poses.
TEST_F(VolcanoSampleTest, ArkanSitsOnTheSixthMap)
{
    Enter(7, 6, 0);
    if (HasFatalFailure()) return;
    GameObject* arkan = obj_FindByName("ARCAN", 0);
    ASSERT_NE(arkan, nullptr);
    EXPECT_EQ(arkan->behave, vlc_UpdateArkan);
    const int set = ren_FindAnimSet("ARCAN");
    ASSERT_GE(set, 0);
    EXPECT_EQ(arkan->visual.animated.model, set);
    EXPECT_EQ(arkan->visual.animated.requestedAnim, ren_FindAnim(set, "ARCAN_SIT"));
    EXPECT_GE(ren_FindAnim(set, "ARCAN_FREEZED"), 0);
    for (const char* figure : { "FIREFACE", "OLDDROHNE", "DROIDEMIT", "ABT", "HAUNTEDKNIGHT", "RAPID" })
        EXPECT_GE(anm_FindSet(figure), 0) << figure;
    EXPECT_GE(anm_FindAnim(anm_FindSet("DROIDEMIT"), "DROIDDOOR"), 0);
}

// --- the ball table and its way in ------------------------------------------------------------

// Frames of the world with the camera on the point, so that what stands there is active.
void Frames(int n, const i32* focus)
{
    for (int f = 0; f < n; f++) {
        if (focus)
            for (int k = 0; k < 3; k++) gCameraFocus[k] = focus[k];
        tim_Update();
        obj_UpdateAll();
    }
}

TEST_F(VolcanoSampleTest, TheGatesSwingAndTheRamsShoot)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    GameObject* gate = obj_FindByName("SCHLEUSE", 0);
    GameObject* prism = obj_FindByName("PRISM", 0);
    GameObject* ram = obj_FindByName("RAMME", 0);
    GameObject* ramA = obj_FindByName("RAMME_A", 0);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(prism, nullptr);
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(ramA, nullptr);
    EXPECT_EQ(gate->behave, vlc_SwingLockOut);
    EXPECT_EQ(ram->area.raw[0], 0) << "the hero is far off on z";
    const i32 gateHome = gate->yaw, prismHome = prism->yaw, ramX = ram->pos[0], ramAX = ramA->pos[0];
    const i32 focus[3] = { gate->pos[0], gate->pos[1], gate->pos[2] };
    Frames(64, focus);
    EXPECT_EQ(u16(gate->yaw), u16(gateHome - 512)) << "halfway out";
    EXPECT_EQ((prism->yaw - prismHome) & 4095, 64 * 8);
    EXPECT_NE(ramA->pos[0], ramAX) << "the second ram runs always";
    EXPECT_EQ(ram->pos[0], ramX) << "the first waits";
    // The hero comes within its reach on z: it shoots out toward plus x and back.
    gHeroObject->pos[2] = ram->pos[2] + 4096;
    i32 farthest = ramX;
    for (int f = 0; f < 48; f++) {
        Frames(1, focus);
        if (ram->pos[0] > farthest) farthest = ram->pos[0];
    }
    EXPECT_GT(farthest, ramX + 7000);
    EXPECT_LT(ram->pos[0], ramX + 1024) << "back home";
}

TEST_F(VolcanoSampleTest, TheReflectorsLeadTheBallIntoTheFirstHole)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    for (const char* zone : { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D", "E_START" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (Light* l : gVolcanoDungeon.holeLights) EXPECT_NE(l, nullptr);
    GameObject* ball = vlc_FlipperBall();
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->name, "V_KUGEL_0");
    GameObject* flipper = obj_FindByName("VUL FLIPPER 2", 0);
    ASSERT_NE(flipper, nullptr);
    EXPECT_EQ(flipper->behave, vlc_UpdateFlipper);
    EXPECT_GE(ren_FindAnimSet("FLIPPER"), 0);
    // All four reflectors turned: only this leads into the first hole.
    for (const char* zone : { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D" }) {
        vlc_HandleAction(zone);
        Frames(60, nullptr);
    }
    EXPECT_EQ(gVolcanoState.reflectorTurns, 0xF);
    vlc_HandleAction("E_START");
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    bool flipped = false;
    int f = 0;
    for (; f < 30 * 40 && gVolcanoState.ballsPlaced == 0; f++) {
        Frames(1, ball->pos);
        flipped = flipped || vlc_Area<VolcanoFlipperArea>(flipper)->flipTimer > 0;
    }
    EXPECT_TRUE(flipped);
    EXPECT_EQ(gVolcanoState.ballsPlaced, 1) << "after " << f << " frames";
    EXPECT_EQ(gVolcanoDungeon.holeLights[0], nullptr) << "the solved hole's light is gone";
    // It sinks and glows; the next ball is laid and the first hole's platform rides.
    for (f = 0; f < 30 * 30 && !(vlc_FlipperBall() && vlc_FlipperBall() != ball); f++) Frames(1, ball->pos);
    EXPECT_EQ(ball->behave, vlc_DrawBallGlow);
    ASSERT_NE(vlc_FlipperBall(), nullptr);
    EXPECT_STREQ(vlc_FlipperBall()->name, "V_KUGEL_1");
    GameObject* platform = obj_FindByName("PLATFORM3", 0);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->area.platform.runFlags & prf_RUNNING);
    Frames(30 * 4, nullptr);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the camera is back with the hero";
}

TEST_F(VolcanoSampleTest, TheShachGuardsLetTheHeroPass)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    GameObject* guard2 = obj_FindByName("SHACH GUARD2", 0);
    ASSERT_NE(guard2, nullptr);
    EXPECT_FALSE(guard2->flagsA & ofa_HIDDEN);
    inv_AddItem("Q_GAEN", 7);
    vlc_HandleTalk("SHACH GUARD");
    const std::vector<std::string> said = tst_PlayOut();
    for (const char* line : { "SHACHGUARD_AS", "SHACHGUARD2_AS", "SHACHGUARD_AS1", "SHACHGUARD2_AS1", "SHACHGUARD_AS2" }) {
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
        EXPECT_NE(dlg_FindText(line), nullptr) << line;
    }
    EXPECT_TRUE(guard2->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gVolcanoState.guardPassed, 1);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    // Back on the map later the second guard stays away.
    Enter(7, 6, 0);
    if (HasFatalFailure()) return;
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(obj_FindByName("SHACH GUARD2", 0)->flagsA & ofa_HIDDEN);
}

// --- the village's scenes ----------------------------------------------------------------------

// The points the scenes walk and look to, the hero's first.
const i32 kHeroPoints[][2] = {
    { 100352, 94208 }, { 94208, 104448 }, { 124928, 102400 }, { 135168, 102400 }, { 137523, 89640 },
    { 136151, 90398 }, { 40960, 169984 }, { 36864, 178176 },  { 157880, 160768 },
};
const i32 kOtherPoints[][2] = {
    { 102400, 88064 },  { 104448, 93184 }, { 96256, 95232 },   { 100352, 92160 }, { 96256, 92160 },
    { 89088, 103424 },  { 97280, 105472 }, { 135168, 96256 },  { 122880, 102400 }, { 136192, 98508 },
    { 136192, 95457 },  { 37683, 172032 }, { 34816, 184320 },  { 36864, 180224 },  { 38912, 169984 },
    { 38912, 110592 },  { 36864, 182272 }, { 38912, 176128 },  { 45056, 175288 },  { 40960, 176128 },
    { 52162, 174284 },  { 44154, 171069 }, { 39936, 177152 },  { 157224, 164433 },
};

const char* const kSceneKeys[] = {
    "ASTRADE1_TRADER1TALK", "ASTRADE1_QH1TALK",      "ASTRADE1_GUARD1TALK",   "ASTRADE1_TRADER2TALK",
    "ASTRADE1_QH2TALK",     "ASTRADE1_QH3TALK",      "ASTRADE1_GUARD2TALK",   "ASTRADE1_GUARD3TALK",
    "ASJAIL_GUARD1TALK",    "ASWORKER_GRANDPA1TALK", "ASWORKER_WORKER2TALK",  "!ASWORKER_WORKER3TALK",
    "ASWORKER_QH1TALK",     "ASWORKER_GRANDPA2TALK", "ASWORKER_WORKER4TALK",  "ASWORKER_GRANDPA3TALK",
    "ASWORKER_QH2TALK",     "ASWORKER_GRANDPA4TALK", "ASWORKER_WORKER5TALK",  "ASPIPE_WORKER1TALK",
    "ASPIPE_GRANDPA1TALK",  "ASPOPHOP_QH1TALK",      "QH_RULE1",              "!PRAYER_1TALK",
    "!WORKER_NEEDBOMB",     "QH_WONTGOTHERE",
};

// The village's scenes start from a scale and a jail nobody has touched in this run.
void FreshVillageScenes()
{
    gVolcanoScale = {};
    gVolcanoJailReleasePolls = 0;
    crt_SetPopopMode(0);
}

GameObject* Named(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

bool Shown(const char* name)
{
    const GameObject* o = obj_FindByName(name, 0);
    return o && !(o->flagsA & ofa_HIDDEN);
}

GameObject* Popop()
{
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == crt_UpdatePopop) return gCurrentLive[i];
    return nullptr;
}

bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }

TEST_F(VolcanoSampleTest, TheVillageStagesItsScenes)
{
    FreshVillageScenes();
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    for (const char* shown : { "TRADER1", "GUARDJAIL", "WORKER", "GRANDPA", "SHACH PRAYER" }) EXPECT_TRUE(Shown(shown)) << shown;
    for (const char* hidden : { "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL", "GRANDPA_AS", "EIMERKORBATT", "VS EIMER -PLATT-" }) {
        ASSERT_NE(Named(hidden), nullptr);
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    for (const char* talker : { "TRADER1", "WORKER", "SHACH PRAYER" })
        EXPECT_NE(Named(talker)->typeMask & otm_TALKER, 0u) << talker;
    // The POPOP by the scale, its stomp with the frames 3 and 4.
    GameObject* popop = Popop();
    ASSERT_NE(popop, nullptr);
    EXPECT_LT(obj_GetDistance(popop->pos, Named("EIMERKORBATT")->pos), 4096);
    const ModelAnimState& a = popop->visual.animated;
    EXPECT_EQ(a.requestedAnim, ren_FindAnim(a.model, "POPOP_STOMP"));
    // The rules hang inside the jail, beyond its barrier from the village.
    ASSERT_NE(gVolcanoSteam.jailBarrier, nullptr);
    char rule[16];
    for (int r = 1; r <= 8; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        const TriggerZone* z = trg_FindZone(rule);
        ASSERT_NE(z, nullptr) << rule;
        EXPECT_LT(z->max[2], gVolcanoSteam.jailBarrier->pos[2]) << rule;
    }
    EXPECT_LT(Named("SHACH PRAYER")->pos[2], gVolcanoSteam.jailBarrier->pos[2]);
    for (const char* zone : { "E_STAMPFEN", "W_STOMPON", "W_STOMPOFF", "E_BOMBWALL", "E_BROKENPIPE", "W_JAILDOOR", "W_SHOVEL" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (const char* sound : { "STEP", "CRASH" }) EXPECT_GE(snd_FindSound(sound), 0) << sound;
    for (const char* key : kSceneKeys) EXPECT_NE(dlg_FindText(key), nullptr) << key;
    // Every point of the scenes lies on the map; where the hero stands no walk-in zone starts another.
    auto onMap = [](const i32* p) { return p[0] > 0 && p[0] < gLevelMapColumns * 2048 && p[1] > 0 && p[1] < gLevelMapRows * 2048; };
    for (const auto& p : kOtherPoints) EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
    for (const auto& p : kHeroPoints) {
        EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
        for (int i = 0; i < gTriggerZoneCount; i++) {
            const TriggerZone& z = gTriggerZones[i];
            const bool inside = p[0] >= z.min[0] && p[0] <= z.max[0] && p[1] >= z.min[2] && p[1] <= z.max[2];
            EXPECT_FALSE(inside && z.name[0] == 'W') << z.name << " at " << p[0] << " " << p[1];
        }
    }
}

TEST_F(VolcanoSampleTest, TheHeroIsJailedAndFreed)
{
    FreshVillageScenes();
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    tst_PlayOut();
    VolcanoState& s = gVolcanoState;
    s.masterMet = 1;
    vlc_HandleTalk("TRADER1");
    EXPECT_EQ(tst_PlayOut().size(), 8u);
    EXPECT_EQ(s.arrestState, 2);
    EXPECT_EQ(s.jailDoorArmed, 1);
    ASSERT_NE(gHeroObject, nullptr);
    EXPECT_EQ(gHeroObject->pos[0], 124928) << "put before the jail";
    EXPECT_TRUE(Shown("GUARDJAIL"));
    const TriggerZone* door = trg_FindZone("W_JAILDOOR");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(u8(door->name[47]) & tzf_DONE) << "the door's guard watches";
    // Five rules read and the prayer heard: the jail opens and a guard comes to let him out.
    char rule[16];
    for (int r = 1; r <= 5; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        vlc_HandleAction(rule);
    }
    vlc_HandleTalk("SHACH PRAYER");
    tst_PlayOut();
    vlc_Update();
    EXPECT_EQ(s.jailOpened, 1);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "ASJAIL_GUARD1TALK" });
    EXPECT_EQ(s.jailDoorArmed, 0);
    EXPECT_FALSE(Shown("GUARDJAIL"));
    EXPECT_FALSE(Shown("GUARD_ASGOJAIL"));
    EXPECT_FALSE(InCutScene());
    for (const char* trader : { "TRADER2", "TRADER3", "TRADER4" }) EXPECT_TRUE(Shown(trader)) << trader;
}

TEST_F(VolcanoSampleTest, TheWallIsBlownTheBucketCrushedAndThePipeMended)
{
    FreshVillageScenes();
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    tst_PlayOut();
    VolcanoState& s = gVolcanoState;
    s.workerState = 1;
    vlc_HandleTalk("WORKER");
    EXPECT_EQ(tst_PlayOut().size(), 11u);
    EXPECT_EQ(s.wallBlown, 1);
    EXPECT_EQ(s.shovelSceneDone, 1);
    EXPECT_NE(gVolcanoSteam.brokenPipeSteam, nullptr);
    EXPECT_EQ(Named("VS SCHAUFEL")->radius, 819);

    // The bucket on the scale, the real POPOP stomping in the object update.
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    hero->pos[0] = 157880, hero->pos[2] = 161792;
    inv_AddItem("Q_EIMER", 1);
    vlc_HandleAction("E_STAMPFEN");
    ASSERT_TRUE(InCutScene());
    bool flatSeen = false;
    for (int f = 0; f < 6000 && (inv_GetCount("Q_EIMERP") == 0 || gVolcanoScale.state != 0); f++) {
        tst_PlayOut(1);
        for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
        gFrameStep = 4096;
        vlc_Update();
        obj_UpdateAll();
        flatSeen = flatSeen || Shown("VS EIMER -PLATT-");
    }
    tst_PlayOut();
    EXPECT_EQ(inv_GetCount("Q_EIMER"), 0);
    EXPECT_EQ(inv_GetCount("Q_EIMERP"), 1);
    EXPECT_EQ(gVolcanoScale.state, 0);
    EXPECT_TRUE(flatSeen) << "the crushed bucket lay on the scale";
    EXPECT_FALSE(InCutScene());
    vlc_HandleAction("E_STAMPFEN");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_WONTGOTHERE" });
    tst_PlayOut();

    // The flat bucket closes the pipe.
    vlc_HandleAction("E_BROKENPIPE");
    EXPECT_EQ(tst_PlayOut().size(), 2u);
    EXPECT_EQ(s.pipeRepaired, 1);
    EXPECT_EQ(s.steamCut, 0);
    EXPECT_EQ(gVolcanoSteam.brokenPipeSteam, nullptr);
    EXPECT_EQ(inv_GetCount("H_MET"), 1);
    EXPECT_FALSE(Shown("WORKER"));
}

// The broken pipe stands on open ground inside the village's wall, so the hero can stand beside it;
// the POPOP's stomp comes down within seconds of its start.
TEST_F(VolcanoSampleTest, ThePipeStandsInsideTheWallAndThePopopStompsInSeconds)
{
    FreshVillageScenes();
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    const TriggerZone* pipe = trg_FindZone("E_BROKENPIPE");
    ASSERT_NE(pipe, nullptr);
    const i32 wall = (gLevelMapRows - 1) * 2048;
    EXPECT_LE(pipe->max[2], wall) << "the pipe's zone reaches into the wall round the map";
    EXPECT_LT((pipe->min[2] + pipe->max[2]) / 2 + 1024, wall) << "no ground beside the pipe";
    GameObject* popop = Popop();
    ASSERT_NE(popop, nullptr);
    gVolcanoLastStompFrame = 4;
    crt_SetPopopMode(1);
    int lifted = -1, down = -1;
    for (int f = 0; f < 300 && down < 0; f++) {
        for (int k = 0; k < 3; k++) gCameraFocus[k] = popop->pos[k];
        gFrameStep = 4096;
        obj_UpdateAll();
        if (gVolcanoLastStompFrame == 3 && lifted < 0) lifted = f;
        if (gVolcanoLastStompFrame == 4 && lifted >= 0) down = f;
    }
    EXPECT_GE(lifted, 0) << "the foot never rose";
    EXPECT_GE(down, 0) << "the foot did not come down within ten seconds";
}

}   // namespace
