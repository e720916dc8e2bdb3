// The steam town's story scenes played out: the workers' talk with the hero in and out of their way,
// the explosion with its two quakes and crumbling rocks, the granny ghost on the graveyard and in the
// crypt, the injured miner's rescue and the way check that keeps him off the hero; and the two
// ground-plane routines that check uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/modes.h"
#include "tests/regions/steamtown_fixture.h"
#include "tests/support/scene_play.h"
#include "tests/world/worldobj_fixture.h"
#include "ui/items.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using Keys = std::vector<std::string>;

// Enter loads this one list on whatever map a test asks for, so a scene's zone is present whether
// or not its map number is the one in use. A test that walks into another zone has to have its
// name added here.
const char* const kZones[] = { "WD_MINERTALKING", "WD_EXPLOSION", "W_SPOOKY", "W_SPOOKY2",
                               "W_ALDER",         "W_ALDER_B",    "W_ALDER_C" };
const char* const kPatches[] = { "NONE" };

// The using-declarations make two static helpers of the other fixture public, so tests that do not
// derive from WorldObjectTest can call them as Bank::Playing and Bank::LoadSounds.
struct Bank : WorldObjectTest {
    using WorldObjectTest::LoadSounds;
    using WorldObjectTest::Playing;
};

class SteamSceneTest : public SteamScriptTest {
protected:
    // Stands in for the hero's real stats between Enter and TearDown. It starts zeroed, so a bonus
    // can be checked as a plain total: 1200 means one grant and 2400 would mean two.
    HeroStats stats{};
    // Null until Enter has put its own stats in place, which is how TearDown knows whether there
    // is a pointer to give back.
    HeroStats* savedStats = nullptr;

    // Run this once per TearDown. A second Enter in a row would save the address of stats as the
    // pointer to restore, and gHeroStats would then point into a destroyed fixture. A test that
    // needs several fresh maps calls TearDown between them, as the workers' talk does.
    void Enter(int mapNumber)
    {
        Load(mapNumber, kPatches, kZones);
        // A fatal assertion inside Load returns from Load alone, so the failure has to be asked
        // for here, and the callers of Enter ask again for the same reason.
        if (HasFatalFailure()) return;
        npc_Reset();
        hero.typeMask = otm_HERO;
        savedStats = gHeroStats;
        gHeroStats = &stats;
        snd_CleanUp();
        snd_InitChannels(4, 2);   // a freed channel is the next one of its kind taken
        // ChannelOf and Playing look sounds up by name, so whatever a test listens for must be in
        // this bank. OTHER belongs to no scene here; it is the sound the tests put on a channel
        // that has come free.
        Bank::LoadSounds({ "EARTHQUAKE", "EXPLO01", "CRUMBLE", "GRANNY", "GRANNY_APPEAR", "CRYPTA", "OTHER" });
        // The moan's state and channel are globals that outlast a test. Left over from the last
        // one, they would have stm_Update work on a channel that the reset above has already given
        // up.
        gSteamGraveSound = 0;
        gSteamGraveChannel = nullptr;
    }
    void TearDown() override
    {
        // After a failed Load nothing was saved and gHeroStats was not touched, so there is
        // nothing to restore.
        if (savedStats) gHeroStats = savedStats;
        snd_InitChannels(4, 16);
        snd_CleanUp();
        npc_Reset();
        SteamScriptTest::TearDown();
    }
    // Looks for a move that has a heading but no point to walk to. Headings count 4096 to the full
    // circle and the product is taken before the division: 90 degrees give 1024, 225 give 2560,
    // and 30 give 341 after truncation.
    static bool Turns(const GameObject* o, int degrees)
    {
        for (const ScriptedMove& m : gScriptedMoves)
            if (m.object == o && m.target[0] == SMV_NO_POINT && m.heading == degrees * 4096 / 360) return true;
        return false;
    }
    // Gives false for an object that does not exist as well as for a visible one.
    // EXPECT_TRUE(Hidden(...)) therefore also proves that the object is there, while EXPECT_FALSE
    // does not.
    static bool Hidden(const char* name)
    {
        GameObject* o = obj_FindByName(name, 0);
        return o && (o->flagsA & ofa_HIDDEN);
    }
    // The channel that plays the sound, or null.
    static SoundChannel* ChannelOf(const char* name)
    {
        // The active flag is tested first, so a sound pointer left in an idle channel does not
        // count as playing.
        for (SoundChannel& c : gSoundChannels)
            if ((c.flags & sndf_ACTIVE) && c.sound == snd_FindSound(name)) return &c;
        return nullptr;
    }
    // The sound ends on its own and another one takes its channel.
    static void EndAndReuse(const char* name, u32 flags)
    {
        SoundChannel* ch = ChannelOf(name);
        // The ASSERT macros need a function that returns void, and they leave just this one.
        // Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that the test stops too.
        ASSERT_NE(ch, nullptr) << name;
        snd_StopChannel(ch);
        // The flags have to match those of the sound that ended, because they decide which kind of
        // channel is taken: 0 for the quake, sndf_AT_LISTENER for the crypt door. The comparison
        // with ch proves that OTHER really landed on the channel the scene may still hold a handle
        // to.
        ASSERT_EQ(snd_PlaySound(snd_FindSound("OTHER"), 4096, -1, -1, flags, nullptr, nullptr), ch);
    }
};

// --- the workers' talk ----------------------------------------------------------------------------

TEST_F(SteamSceneTest, TheWorkersTalkAndTheHeroInTheirWayStepsAsideFirst)
{
    // The first three places are in the workers' way, two of them on the corners (159744, 83968)
    // and (163840, 92160), so the edges belong to the area. One unit further, at x 163841 or z
    // 83967, the hero is out of the way and stays where he is.
    const struct {
        i32 x, z;
        bool inWay;
    } cases[] = { { 161792, 88064, true },  { 159744, 83968, true },  { 163840, 92160, true },
                  { 163841, 88064, false }, { 161792, 83967, false }, { 140000, 88064, false } };
    for (const auto& c : cases) {
        // The talk sets a story bit and hides a worker, so every case needs a freshly loaded map.
        Enter(8);
        if (HasFatalFailure()) return;
        Npc("S_MAN3", "STEAMER_WORKER1", 172032, 86016);
        GameObject* w2 = Npc("S_MAN4", "STEAMER_WORKER2", 174080, 88064);
        PlaceHero(c.x, c.z);
        stm_HandleWalkIn("WD_MINERTALKING");
        EXPECT_TRUE(gSteamTownState.story & stf_WORKERS_TALKED);
        EXPECT_TRUE(InCutScene());
        const Keys said = tst_PlayOut();
        EXPECT_EQ(said,
                  (Keys{ "STEAMER_WORKER1_AS1", "STEAMER_WORKER2_AS1", "STEAMER_WORKER1_AS2", "STEAMER_WORKER2_AS2" }));
        // The step aside and the turn go together: both are expected for a hero in the way and
        // neither for one outside it. The spoken lines above are the same in both cases.
        EXPECT_EQ(WalksTo(&hero, 157696, 83968), c.inWay) << c.x << " " << c.z;
        EXPECT_EQ(Turns(&hero, 90), c.inWay) << c.x << " " << c.z;
        EXPECT_TRUE(WalksTo(w2, 129024, 88064)) << "off to the inn";
        EXPECT_TRUE(Hidden("STEAMER_WORKER2"));
        EXPECT_FALSE(Hidden("STEAMER_WORKER1"));
        EXPECT_FALSE(InCutScene());
        EXPECT_EQ(tst_Quests(), (Keys{ "FREEMINER" }));
        // Puts the real stats pointer back before the next Enter saves it. The framework calls
        // TearDown once more after the last case, which merely restores the same pointer again.
        TearDown();
    }
}

TEST_F(SteamSceneTest, EveryStepOfTheWorkersTalkRenewsTheQuestAndStepsPastTheEndDoNothing)
{
    Enter(12);
    if (HasFatalFailure()) return;
    for (int step : { 6, 14, 23, 40 }) {
        // The log is emptied before each step, so the quest found afterwards can only have come
        // from that step and not from an earlier one.
        quest_Clear();
        stm_RunWorkersTalk(step);
        EXPECT_EQ(tst_Quests(), (Keys{ "FREEMINER" })) << step;
        EXPECT_FALSE(InCutScene()) << step;
        EXPECT_EQ(gConversationQueue.count, 0) << step;
        // No timer slot may hold a routine: a step past the end must not book a further one, or
        // the talk would go on by itself after it is over.
        for (const DelayedCall& d : gDelayedCalls) EXPECT_EQ(d.routine, nullptr) << step;
    }
}

// --- the explosion --------------------------------------------------------------------------------

class SteamExplosionTest : public SteamSceneTest {
protected:
    void SetUp() override
    {
        Enter(8);
        if (HasFatalFailure()) return;
        Npc("S_SMITH", "ASSMITH1", 90112, 141312, true);
        Npc("S_WOMAN", "ASWOMAN1", 86016, 143360, true);
        Npc("S_COUNCILLOR", "ASCOUNCILLOR1", 94208, 141312, true);
        Npc("S_MAN6", "STEAMER_MOSTIK", 98304, 137216);
        PlaceHero(81920, 147456);
    }
    // Counts pool slots by their behaviour routine. The test of kind leaves out free slots,
    // whatever their behave field still holds.
    static int Rocks()
    {
        int n = 0;
        for (const GameObject& o : gObjectPool) n += o.kind && o.behave == stm_UpdateCrumblingRock;
        return n;
    }
};

TEST_F(SteamExplosionTest, OnlyAfterTheDiaryTheExplosionPlaysToItsEndAndBothQuakesStop)
{
    // This walk-in is refused for want of the diary bit. The same call comes again below with no
    // zone reset between, so the refusal must not use the scene up.
    stm_HandleWalkIn("WD_EXPLOSION");
    EXPECT_FALSE(InCutScene()) << "the father's diary is not read yet";
    EXPECT_FALSE(gSteamTownState.story & stf_EXPLOSION_RUN);
    gSteamTownState.story |= stf_DIARY_READ;
    stm_HandleWalkIn("WD_EXPLOSION");
    EXPECT_TRUE(gSteamTownState.story & stf_EXPLOSION_RUN);
    EXPECT_TRUE(cnyt_Done("WD_EXPLOSION"));
    // Keeps the highest number of quakes heard at one time. The scene is played in single steps
    // because a full play-out would show just its end, when both quakes are silent and an overlap
    // could no longer be seen.
    int quakes = 0;
    // The limit of 1800 rounds keeps a scene that hangs from blocking the run; the check on the
    // cut-scene after the loop then reports it.
    for (int f = 0; f < 30 * 60 && (gConversationQueue.count || InCutScene()); f++) {
        const Keys said = tst_PlayOut(1);
        quakes = Bank::Playing("EARTHQUAKE") > quakes ? Bank::Playing("EARTHQUAKE") : quakes;
        if (f == 0) {
            EXPECT_EQ(said.size(), 0u);
        }
    }
    EXPECT_FALSE(InCutScene()) << "step 21 ended the cut-scene";
    // Two quakes sounding together would have raised the maximum to 2.
    EXPECT_EQ(quakes, 1) << "the second quake takes the first one's place";
    EXPECT_EQ(Bank::Playing("EARTHQUAKE"), 0) << "both quakes stopped";
    EXPECT_EQ(Rocks(), 2);
    for (const char* npc : { "ASSMITH1", "ASWOMAN1", "ASCOUNCILLOR1" }) EXPECT_TRUE(Hidden(npc)) << npc;
}

TEST_F(SteamExplosionTest, TheTalksComeInTheirOrder)
{
    // SetUp starts from a fresh town for each test, so the diary bit that lets the explosion begin
    // has to be set again.
    gSteamTownState.story |= stf_DIARY_READ;
    stm_HandleWalkIn("WD_EXPLOSION");
    EXPECT_EQ(tst_PlayOut(), (Keys{ "ASSMITH1_TALK1", "ODRICK_TALK1", "ASSMITH1_TALK2", "ASCOUNCILLOR1_1TALK",
                                    "ASCOUNCILLOR1_2TALK", "ASWOMAN1_1TALK", "ASCOUNCILLOR1_3TALK" }));
    EXPECT_FALSE(InCutScene());
}

// A quake that has ended leaves its handle empty: a stop then reaches no other sound on its channel.
TEST_F(SteamExplosionTest, TheQuakeIsStoppedOnlyWhileItsHandleIsLive)
{
    // The steps are called directly here and not through the walk-in, so the test opens the
    // cut-scene itself. Steps 100 and 101 each start a quake and step 102 stops the one whose
    // handle is kept.
    cam_BeginCutScene();
    stm_RunExplosion(100);
    ASSERT_NO_FATAL_FAILURE(EndAndReuse("EARTHQUAKE", 0));
    stm_RunExplosion(102);
    // The quake had ended and OTHER plays on its old channel. Had step 102 stopped that channel by
    // its number alone, this count would be 0.
    EXPECT_EQ(Bank::Playing("OTHER"), 1);
    // The second step 102 after the first one stopped the quake kept last.
    stm_RunExplosion(101);
    // This time the quake is still sounding, so the same step has to silence it. Without this
    // half, a step 102 that did nothing would pass.
    stm_RunExplosion(102);
    EXPECT_EQ(Bank::Playing("EARTHQUAKE"), 0);
    snd_PlaySound(snd_FindSound("OTHER"), 4096, -1, -1, 0, nullptr, nullptr);   // on the quake's channel
    // Step 102 runs again with no quake started since the last stop, so the handle must have been
    // emptied by the stop itself.
    stm_RunExplosion(102);
    // Two are the OTHER from EndAndReuse and the one just started; a stop through a stale handle
    // would leave one.
    EXPECT_EQ(Bank::Playing("OTHER"), 2);
}

TEST_F(SteamExplosionTest, TheCrumblingRockSmokesEveryFrameAndCrumblesAtItsFirstHit)
{
    const i32 at[3] = { 96256, 10240, 159744 };
    GameObject* rock = stm_SpawnCrumblingRock(at);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->kind, okd_SPRITE);
    // Masked on both sides of the comparison: these six bits must be set, and further bits are
    // left open.
    EXPECT_EQ(rock->flagsA & 0x4006121u, 0x4006121u);
    EXPECT_EQ(rock->range, 0);
    EXPECT_EQ(rock->scale[0], 400);
    EXPECT_EQ(rock->scale[1], 400);
    EXPECT_EQ(rock->speed, 204);
    EXPECT_EQ(rock->spin, 97);
    EXPECT_EQ(rock->gravity, 120);
    EXPECT_EQ(rock->fallSpeed, -1000);
    EXPECT_EQ(rock->colour[0], 32);
    EXPECT_EQ(rock->pos[1], 10240);
    for (int frame = 1; frame <= 3; frame++) {
        stm_UpdateCrumblingRock(rock);
        int puffs = 0;
        // The puffs are told from the pool's other objects by blend, colour and cut-scene flag,
        // and the rock itself is left out by address. Nothing updates the puffs between frames, so
        // they add up and the count equals the frame number.
        for (const GameObject& o : gObjectPool)
            if (o.kind && &o != rock && o.blend == 2 && o.colour[0] == 64 && (o.flagsA & ofa_CUTSCENE)) puffs++;
        EXPECT_EQ(puffs, frame);
    }
    EXPECT_FALSE(rock->flagsA & ofa_REMOVED);
    EXPECT_EQ(Bank::Playing("CRUMBLE"), 0);
    // Setting the flag by hand stands for the hit. The next update must then both mark the rock
    // for removal and start the sound, neither of which had happened in the three free frames
    // before.
    rock->flagsA |= ofa_BLOCKED;
    stm_UpdateCrumblingRock(rock);
    // Removal is a flag and not an immediate release, so the rock can still be read here.
    EXPECT_TRUE(rock->flagsA & ofa_REMOVED);
    EXPECT_EQ(Bank::Playing("CRUMBLE"), 1);
}

// --- the granny ghost -----------------------------------------------------------------------------

TEST_F(SteamSceneTest, TheGraveyardSceneGivesOneFireballAndSilencesTheMoanForGood)
{
    Enter(13);
    if (HasFatalFailure()) return;
    Npc("S_GRANNY", "STEAMER_GHOST", 45056, 61440);
    PlaceHero(55296, 61440);
    stm_HandleWalkIn("W_SPOOKY");
    EXPECT_TRUE(gSteamTownState.story & stf_GHOST_SEEN);
    EXPECT_EQ(gSteamGraveSound, 1);
    // The walk-in has set the moan's state to 1; the sound itself is looked for after the map's
    // update has run.
    stm_Update();
    EXPECT_EQ(Bank::Playing("GRANNY"), 1) << "the graveyard moans while she is there";
    // The kept channel is what later updates bend and what the end of the scene has to stop, so it
    // must be the one the moan plays on.
    EXPECT_EQ(gSteamGraveChannel, ChannelOf("GRANNY")) << "and keeps the moan's channel";
    const Keys said = tst_PlayOut();
    EXPECT_EQ(said, (Keys{ "ASCEMETERY_QH1", "ASCEMETERY_GRANNY1", "ASCEMETERY_QH2", "ASCEMETERY_GRANNY2",
                           "ASCEMETERY_QH3", "!ASCEMETERY_GRANNY3", "ASCEMETERY_QH4", "ASCEMETERY_GRANNY4",
                           "!SPELL_FIREBALL", "ASCEMETERY_GRANNY5" }));
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 1);
    EXPECT_EQ(Bank::Playing("CRYPTA"), 0);
    EXPECT_EQ(Bank::Playing("GRANNY"), 0);
    // Stopping the channel is not enough. With the state left at 1, the next update could start
    // the moan anew.
    EXPECT_EQ(gSteamGraveSound, 0);
    EXPECT_FALSE(InCutScene());
    EXPECT_TRUE(cnyt_Done("W_SPOOKY"));
    EXPECT_TRUE(Hidden("STEAMER_GHOST"));
    EXPECT_EQ(tst_Quests(), (Keys{ "CRYPT", "GRANNY+" }));
    // A later visit: the zone is done and nothing moans.
    stm_EnterMap();
    // Two updates, so that a moan that needed one frame to get going would be caught as well.
    stm_Update();
    stm_Update();
    EXPECT_TRUE(cnyt_Done("W_SPOOKY"));
    EXPECT_EQ(Bank::Playing("GRANNY"), 0);
}

// The crypt door's sound ends before the spell is given: its stop reaches no other sound.
TEST_F(SteamSceneTest, TheCryptDoorSoundIsStoppedOnlyWhileItsHandleIsLive)
{
    Enter(13);
    if (HasFatalFailure()) return;
    Npc("S_GRANNY", "STEAMER_GHOST", 45056, 61440);
    // Step 16 starts the crypt door's sound; step 17 stops it and gives the fireball. Calling the
    // two directly leaves room to end the sound between them.
    stm_RunGrannyGhost(16);
    ASSERT_NO_FATAL_FAILURE(EndAndReuse("CRYPTA", sndf_AT_LISTENER));
    stm_RunGrannyGhost(17);
    EXPECT_EQ(Bank::Playing("OTHER"), 1);
    // Checked before the two steps are run a second time, while exactly one step 17 has given the
    // spell.
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 1);
    // Still playing, it is stopped.
    stm_RunGrannyGhost(16);
    stm_RunGrannyGhost(17);
    EXPECT_EQ(Bank::Playing("CRYPTA"), 0);
}

TEST_F(SteamSceneTest, TheCryptSceneGivesItsBonusOnce)
{
    Enter(1);
    if (HasFatalFailure()) return;
    Npc("S_GRANNY", "STEAMER_GHOST", 87040, 20480);
    PlaceHero(87040, 40960);
    // The ghost appears in the crypt only once it is cleared, and the quest must already be in the
    // log for the scene to close it.
    gSteamTownState.story |= stf_CRYPT_CLEARED;
    quest_Add("QUESTLOG_CRYPT");
    for (int visit = 0; visit < 2; visit++) {
        // Reopens the zone before each visit, so on the second one it is the story state and not a
        // finished zone that has to keep the scene from playing again.
        trg_ResetZone("W_SPOOKY2");
        stm_HandleWalkIn("W_SPOOKY2");
        const Keys said = tst_PlayOut();
        const Keys once = { "ASCRYPTA_GRANNY1", "ASCRYPTA_QH1", "ASCRYPTA_GRANNY2" };
        EXPECT_EQ(said, visit == 0 ? once : Keys{});
        // The stats are not cleared between visits: a second grant would show as 2400.
        EXPECT_EQ(stats.bonusExperience, 1200) << "visit " << visit;
        // The zone must be done after the first visit. After the second, which played nothing,
        // either state is accepted.
        EXPECT_TRUE(cnyt_Done("W_SPOOKY2") || visit == 1);
    }
    EXPECT_TRUE(gSteamTownState.story & stf_GRANNY_IN_CRYPT);
    EXPECT_TRUE(Hidden("STEAMER_GHOST"));
    EXPECT_EQ(tst_Quests(), (Keys{ "CRYPT+" }));
    EXPECT_FALSE(InCutScene());
}

// --- the mine rescue ------------------------------------------------------------------------------

class SteamMineTest : public SteamSceneTest {
protected:
    GameObject* miner = nullptr;
    void SetUp() override
    {
        Enter(5);
        if (HasFatalFailure()) return;
        miner = Npc("S_INJURED", "STEAMER_INJURED", 55808, 69120);
        PlaceHero(52224, 74752);
    }
};

TEST_F(SteamMineTest, TheHintPlaysOnceAndEitherFindingMarksBothSides)
{
    stm_HandleWalkIn("W_ALDER");
    EXPECT_EQ(tst_PlayOut(), (Keys{ "AS_MINESTEAMER1", "AS_MINEQH1", "AS_MINEQH2", "AS_MINESTEAMER2" }));
    EXPECT_TRUE(WalksTo(&hero, 45056, 37888));
    EXPECT_TRUE(cnyt_Done("W_ALDER"));
    EXPECT_FALSE(InCutScene());
    for (const char* side : { "W_ALDER_B", "W_ALDER_C" }) {
        // Finding the miner from one side marks both zones done, so both are opened again before
        // the other side is tried.
        trg_ResetZone("W_ALDER_B");
        trg_ResetZone("W_ALDER_C");
        // Set beforehand so that its loss can be seen: the finding takes the flag away while the
        // talk runs and has to give it back at the end.
        hero.flagsA |= ofa_TERRAIN;
        stm_HandleWalkIn(side);
        EXPECT_FALSE(hero.flagsA & ofa_TERRAIN) << side;
        EXPECT_EQ(tst_PlayOut(), (Keys{ "AS_MINESTEAMER3", "AS_MINEQH3", "AS_MINESTEAMER4" })) << side;
        EXPECT_TRUE(hero.flagsA & ofa_TERRAIN) << side;
        EXPECT_TRUE(cnyt_Done("W_ALDER_B")) << side;
        EXPECT_TRUE(cnyt_Done("W_ALDER_C")) << side;
        EXPECT_FALSE(InCutScene()) << side;
    }
    EXPECT_TRUE(Turns(&hero, 225)) << "from C he faces the miner";
}

TEST_F(SteamMineTest, AHeroInTheMinersWayStepsAsideAndTurnsBeforeTheCheckRunsAgain)
{
    cam_BeginCutScene();
    PlaceHero(57344, 71680);   // right in front of him on his way out
    stm_RunMineRescue(85);
    static const i32 kAside[3] = { 54886, 0, 83148 };
    const int ms = cam_WalkObject(nullptr, kAside, 140);
    // Fatal checks, because the lines below read the ticks through these pointers.
    ASSERT_NE(tst_Booked(stm_RunMineRescue, 85), nullptr);
    ASSERT_NE(tst_Booked(stm_RunMineRescue, 86), nullptr);
    // Timers count 480 ticks to the second. Step 85, the check, is booked for the end of the walk,
    // and step 86, the turn, 25 ms after it. A walk of 1000 ms would give 480 and 492 ticks.
    EXPECT_EQ(tst_Booked(stm_RunMineRescue, 85)->ticks, ms * 480 / 1000);
    EXPECT_EQ(tst_Booked(stm_RunMineRescue, 86)->ticks, (ms + 25) * 480 / 1000);
    EXPECT_TRUE(WalksTo(&hero, 54886, 83148));
    EXPECT_FALSE(WalksTo(miner, 68608, 89088)) << "the miner waits";
    stm_RunMineRescue(86);
    EXPECT_TRUE(Turns(&hero, 30));
    // Stepped aside, the way is free: the miner walks out and the rescue ends.
    tim_Init();
    PlaceHero(54886, 83148);
    // The timers were cleared just before, so a step 85 found booked below would have to come from
    // this run and not from the blocked one.
    stm_RunMineRescue(85);
    EXPECT_TRUE(WalksTo(miner, 68608, 89088));
    // With the way free the check does not book itself again. Step 90 carries the rescue on
    // instead.
    EXPECT_EQ(tst_Booked(stm_RunMineRescue, 85), nullptr);
    EXPECT_NE(tst_Booked(stm_RunMineRescue, 90), nullptr);
}

TEST_F(SteamMineTest, TalkingToTheMinerLeadsHimOutAndEndsTheRescue)
{
    // The rescue marks this quest as finished, so it has to be in the log first.
    quest_Add("QUESTLOG_FREEMINER");
    stm_HandleTalk("STEAMER_INJURED");
    EXPECT_TRUE(gSteamTownState.story & stf_RESCUE_BEGUN);
    EXPECT_EQ(tst_PlayOut(), (Keys{ "AS2_MINESTEAMER1", "AS2_MINEQH1", "AS2_MINESTEAMER2" }));
    EXPECT_EQ(gSteamTownState.minerRescued, 1);
    EXPECT_EQ(stats.bonusExperience, 1200);
    EXPECT_EQ(tst_Quests(), (Keys{ "FREEMINER+" }));
    EXPECT_TRUE(Hidden("STEAMER_INJURED"));
    // He is rescued without either finding zone having been entered, so the rescue must close
    // both; otherwise the hero could still walk into a talk with a man who has left.
    EXPECT_TRUE(cnyt_Done("W_ALDER_B"));
    EXPECT_TRUE(cnyt_Done("W_ALDER_C"));
    EXPECT_FALSE(InCutScene());
}

// --- the ground-plane geometry --------------------------------------------------------------------

TEST(SteamGeometry, WithinSpanHoldsFromAToBEndsIncludedAndBothWays)
{
    // A point is within when its foot on the line through A and B falls between them, however far
    // off to the side it stands. For (700, 900) against (600, 800) the dot product is 420000 +
    // 720000 = 1140000, more than the squared length of 1000000, so it lies beyond B; (300, 400)
    // gives 500000, the middle. The map-wide case reaches 20000000000, which needs 64 bits.
    const struct {
        i32 px, pz, ax, az, bx, bz;
        bool within;
    } cases[] = {
        { 0, 0, 0, 0, 1000, 0, true },         // on A
        { 1000, 0, 0, 0, 1000, 0, true },      // on B
        { 1001, 0, 0, 0, 1000, 0, false },     // just beyond B on the line
        { -1, 0, 0, 0, 1000, 0, false },       // just before A
        { 500, 90000, 0, 0, 1000, 0, true },   // far beside the line, between the ends
        { 300, 400, 0, 0, 600, 800, true },    // on a slanting line
        { 700, 900, 0, 0, 600, 800, false },   // beyond its end
        // Map-wide coordinates: their squares pass 32 bits.
        { 150000, 150000, 100000, 100000, 200000, 200000, true },
        { 200001, 200000, 100000, 100000, 200000, 200000, false },
        { 180224, 40960, 176128, 36864, 172032, 196608, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stm_IsWithinSpan(c.px, c.pz, c.ax, c.az, c.bx, c.bz), c.within) << c.px << " " << c.pz;
        // With A and B exchanged the answer must stay the same, ends included.
        EXPECT_EQ(stm_IsWithinSpan(c.px, c.pz, c.bx, c.bz, c.ax, c.az), c.within) << "swapped " << c.px;
    }
}

TEST(SteamGeometry, OffsetSidewaysPutsThePointsAcrossTheLine)
{
    // The offset is the line's direction turned by a right angle, scaled to dist and added to the
    // first point. For (3000, 4000) the length is 5000, so x moves by -4000 * 1024 / 5000 = -819.2
    // and z by 3000 * 1024 / 5000 = 614.4, both cut toward zero. Lines of equal z turn the other
    // way round, and two equal points have no direction, so there the point comes back unmoved.
    const struct {
        i32 dist;
        int side;
        i32 x0, z0, x1, z1;
        i32 x, z;
    } cases[] = {
        { 1024, 0, 0, 0, 0, 1000, -1024, 0 },   // along +z: side 0 at -x
        { 1024, 1, 0, 0, 0, 1000, 1024, 0 },
        { 1024, 0, 0, 0, 1000, 0, 0, -1024 },   // equal z: side 0 at -dx, not +dx
        { 1024, 1, 0, 0, 1000, 0, 0, 1024 },
        { 1024, 0, 500, 700, -500, 700, 500, 1724 },   // equal z going -x
        { 1024, 0, 0, 0, 3000, 4000, -819, 614 },      // truncated toward zero
        { 1024, 7, 0, 0, 3000, 4000, 819, -614 },      // any side but 0 is the other one
        { 1024, 0, 55808, 69120, 68608, 89088, 54946, 69672 },
        { 1024, 0, 0, 0, 200000, 100000, -457, 915 },      // a length past 32 bits squared
        { 1024, 0, 4096, 8192, 4096, 8192, 4096, 8192 },   // two equal points: the point itself
    };
    for (const auto& c : cases) {
        const SteamPlanePoint p = stm_OffsetSideways(c.dist, c.side, c.x0, c.z0, c.x1, c.z1);
        EXPECT_EQ(p.x, c.x) << c.x1 << " " << c.z1 << " side " << c.side;
        EXPECT_EQ(p.z, c.z) << c.x1 << " " << c.z1 << " side " << c.side;
    }
}

}   // namespace
