// regions/forest/games.cpp — the talks that turn into games: Lisa's ladybug race and its result,
// Jeck's riddles, Fiona's bet at the bandit wheels, Horpach's light duel and Lonicera's shop.
#include "audio/movie.h"
#include "audio/music.h"
#include "foundation/random.h"
#include "regions/forest/forest.h"
#include "render/screenfx.h"
#include "shell/mapchange.h"
#include "ui/items.h"
#include "ui/trader.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// Plays the forest's talks and games as step routines: each call does one beat, then passes its
// own function and the next step number to a timer or to a queued conversation. No routine waits
// or loops, so what must outlast a step is kept in gForestState, a global or the inventory. The
// bet and the duel open a cutscene in step 0 and close it in their default case, so each branch
// has to lead there. The riddles and the shop run on conversation answers instead, where the sign
// of the number tells the replies apart.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
static constexpr const char* HERO = nullptr;

// --- the race -----------------------------------------------------------------------------------

// The first box only arms the travel; its follow-up box sends the hero to the track.
void frs_StartRaceTravel(int)
{
    ForestState& s = gForestState;
    if (!(s.flags & frf_RACE_OFFER)) {
        s.flags |= frf_RACE_OFFER;
        return;
    }
    frs_ResetRace();
    scr_TravelTo(4, 10, 0, 180, 0);
    s.flags |= frf_RACE_OFFER;
}

// A step routine receives nothing but its step, so the place is left in gRaceResult for
// frs_RaceResult to read later.
void frs_RaceFinished(int place)
{
    gRaceResult = u32(place);
    After(frs_RaceResult, 0, 1200);
}

void frs_RaceResult(int step)
{
    StepRoutine self = frs_RaceResult;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        frs_ResetRace();
        // The place is read here and again in step 2, both after frs_ResetRace, so that reset must
        // leave gRaceResult alone. First place gives mode 17, second gives 18.
        npc_SetMode("LADYBUG GREEN", int(gRaceResult) + 16);
        npc_SetMode("LADYBUG YELLOW", 220);
        npc_SetMode("LADYBUG RED", 220);
        After(self, 1, 400);
        break;
    case 1:
        cam_MoveToObject("FAIRY RACEBUNNY", 40, 20, 20);
        After(self, 2, 800);
        break;
    case 2:
        // First place wins; second or lower loses. Both ends travel to the same spot, but the win
        // goes through step 10 to set its flags first.
        if (gRaceResult < 2) {
            Say("RACE_WIN", self, 10);
            npc_SetMode("LADYBUG GREEN", 220);
            frs_GiveQuestReward(4);
        } else {
            Say("RACE_LOST", self, -5);
        }
        break;
    case 5:
        gForceMapReload = 1;
        frs_ResetRace();
        cam_EndCutScene();
        break;
    case -5: scr_TravelTo(4, 1, 20, 135, 0); break;
    case 10:
        gForestState.flags |= frf_RACE_WON | frf_TROPHY_PENDING;
        scr_TravelTo(4, 1, 20, 135, 0);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- Jeck's riddles -----------------------------------------------------------------------------

u8* const gForestTraderGoods = gForestState.goods;
// Both counters are shared by the two riddles and restart at answer 0, so only one riddle can be
// in progress at a time.
u8 gForestRiddleAnswers;
u8 gForestRiddleYes;

void frs_AskRiddle()
{
    if (mth_Rand() & 1)
        Say("JECK_RIDDLE2", frs_Riddle2Answer, 0);
    else
        Say("JECK_RIDDLE1", frs_Riddle1Answer, 0);
}

// The questions are the riddle text's follow-up boxes; it is solved only when its last answer is a yes.
static void RiddleAnswer(int answer, const char* questions, StepRoutine self, int answers)
{
    // Answer 0 starts the questions, -1 counts a no and 1 counts a yes. Solving takes exactly two
    // yeses with the second on the final question. For three questions, yes-no-yes solves it,
    // while yes-yes-no and yes-yes-yes do not.
    if (answer == 0) {
        gForestRiddleAnswers = gForestRiddleYes = 0;
        Say(questions, self, -1);
    } else if (answer == -1) {
        gForestRiddleAnswers++;
    } else if (answer == 1) {
        gForestRiddleAnswers++;
        gForestRiddleYes++;
        if (gForestRiddleAnswers == answers && gForestRiddleYes == 2) {
            gForestState.jeck = 3;
            frs_GiveQuestReward(1);
        }
    }
}

void frs_Riddle1Answer(int answer) { RiddleAnswer(answer, "JECK_RIDDLE1A", frs_Riddle1Answer, 3); }
void frs_Riddle2Answer(int answer) { RiddleAnswer(answer, "JECK_RIDDLE2A", frs_Riddle2Answer, 4); }

// Enter with 0 to ask. The reply comes back to this same function, where a negative number
// declines and a positive one starts a new random riddle.
void frs_RiddleAgainAnswer(int answer)
{
    if (answer < 0)
        Say("JECK_NORIDDLE", nullptr, 0);
    else if (answer == 0)
        Say("JECK_RIDDLEAGAIN", frs_RiddleAgainAnswer, -1);
    else
        frs_AskRiddle();
}

// --- Fiona's bet --------------------------------------------------------------------------------

static constexpr i32 kBetA[3] = { 58368, 0, 74752 };
// The playing spot for both rounds: Fiona walks here in step 5, and the hero in step 31 after she
// has left for kBetA. kBetC is where the hero waits, and kBetD serves only the camera.
static constexpr i32 kBetB[3] = { 55296, 0, 71680 };
static constexpr i32 kBetC[3] = { 57344, 0, 66150 };
static constexpr i32 kBetD[3] = { 50176, -614, 71680 };
static const char* const kBandits[3] = { "BANDIT1", "BANDIT2", "BANDIT3" };

// Mode 1 goes with a lost round and mode 2 with a won one; the callers choose the matching
// dialogue step themselves, so the two must be changed together.
static void SpinBandits(int mode)
{
    for (const char* b : kBandits) frs_SetBanditMode(b, mode);
}

// Has to run before the bet's steps, which read only the flag. It also clears the flag, so a poppa
// held at an earlier talk doesn't count for this one.
void frs_NotePoppa()
{
    if (inv_GetCount("Q_POPPA") > 0)
        gForestState.flags |= frf_POPPA_HELD;
    else
        gForestState.flags &= ~frf_POPPA_HELD;
}

// Both rounds go by the poppa held when the talk began: Fiona's round takes it away before the hero's.
void frs_BetGame(int step)
{
    StepRoutine self = frs_BetGame;
    ForestState& s = gForestState;
    // The first call only marks the bet as running and drops its step; the next call plays. The
    // default case clears the mark, so every new bet again takes two calls.
    if (!(s.flags & frf_BET_RUNNING)) {
        s.flags |= frf_BET_RUNNING;
        return;
    }
    const bool poppa = s.flags & frf_POPPA_HELD;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kBetA, 130, 55, 55);
        After(self, 1, 2600);
        break;
    case 1:
        After(self, 2, cam_WalkObject(HERO, kBetC, 120) + 100);
        // Two timers run from here. Step 5 carries the scene on while the hero is still walking;
        // step 2 only turns the hero on arrival and queues nothing, so the chain doesn't split.
        After(self, 5, 1400);
        break;
    case 2: cam_TurnObject(HERO, 200); break;
    case 5:
        cam_MoveTo(kBetB, 130, 40, 40);
        After(self, 6, cam_WalkObject("FIONA", kBetB, 120) + 100);
        break;
    case 6:
        cam_TurnObject("FIONA", 45);
        After(self, 7, 600);
        break;
    case 7:
        npc_BeginTalk("FIONA", "NONE");
        Say("FIONA_MYTURN", self, 8);
        break;
    case 8:
        npc_EndTalk("FIONA");
        cam_TurnObject("FIONA", 270);
        After(self, 9, 600);
        break;
    case 9:
        if (poppa) {
            SpinBandits(1);
            After(self, 21, 9500);
            // The item goes now, yet step 33 still has to know about it, which is why poppa comes
            // from the flag and not from the inventory.
            inv_RemoveItem("Q_POPPA", 1);
        } else {
            SpinBandits(2);
            After(self, 20, 9500);
        }
        cam_MoveTo(kBetD, 90, 70, 150);
        break;
    case 20:
    case 21:
        npc_BeginTalk("FIONA", "NONE");
        Say(step == 20 ? "FIONA_JACKPOT" : "FIONA_LOST", self, 30);
        break;
    case 30:
        npc_EndTalk("FIONA");
        cam_WalkObject("FIONA", kBetA, 120);
        // Waits a fixed 800 instead of the walk's length, so the hero can set off while Fiona is
        // still on her way.
        After(self, 31, 800);
        break;
    case 31: After(self, 32, cam_WalkObject(HERO, kBetB, 120) + 100); break;
    case 32:
        cam_TurnObject(HERO, 270);
        cam_TurnObject("FIONA", 330);
        After(self, 33, 600);
        break;
    case 33:
        SpinBandits(poppa ? 2 : 1);
        // The poppa turns both rounds: with it Fiona loses and the hero wins through 42, without
        // it she wins and the hero loses through 40.
        After(self, poppa ? 42 : 40, 9500);
        break;
    case 40:
    case 42:
        cam_TurnObject(HERO, 135);
        // Leads 40 to 41, the lost ending, and 42 to 43, the won one.
        After(self, step + 1, 600);
        break;
    case 41:
        cam_FaceObject(HERO, "FIONA");
        cam_MarkObject(HERO);
        Say("ODRICK_LOST", self, 50);
        break;
    case 50:
        cam_ClearMarks();
        // This talk is closed in step 500, which both endings share; the marks set on the hero are
        // cleared just before it.
        npc_BeginTalk("FIONA", "NONE");
        Say("FIONA_YOULOOSE", self, 500);
        break;
    case 43:
        cam_FaceObject(HERO, "FIONA");
        cam_MarkObject(HERO);
        Say("ODRICK_WIN", self, 60);
        break;
    case 60:
        cam_ClearMarks();
        npc_BeginTalk("FIONA", "NONE");
        Say("FIONA_YOUWIN", self, 500);
        frs_GiveQuestReward(10);
        s.betWon = 1;
        break;
    case 500:
        npc_EndTalk("FIONA");
        cam_MoveToHero(60, 60);
        After(self, 501, 1800);
        break;
    // Step 501 has no case of its own and ends here, as does any unknown step, so the cutscene is
    // closed and the bet can be started again.
    default:
        cam_EndCutScene();
        s.flags &= ~frf_BET_RUNNING;
        break;
    }
}

// --- Horpach's light duel -----------------------------------------------------------------------

static constexpr i32 kDuelE[3] = { 104857, 2048, 53248 };
static constexpr i32 kDuelF[3] = { 101376, 2048, 59392 };
static constexpr i32 kDuelG[3] = { 99328, 4096, 49152 };
static constexpr i32 kDuelH[3] = { 107520, 2048, 57344 };

// The clock goes back to zero for each show, so the second one doesn't carry on from where the
// first stopped. Only the long show has music.
static void StartShow(bool longShow)
{
    gForestLightClock = 0;
    gForestState.flags |= longShow ? frf_LONG_SHOW : frf_SHORT_SHOW;
    if (longShow) mus_Play("JFAIRY_MAGUS");
}

// With the cog wheel Horpach's show is the short one and the hero's the long one.
void frs_LightDuel(int step)
{
    StepRoutine self = frs_LightDuel;
    ForestState& s = gForestState;
    // Looked up anew at every step, so the cog wheel must stay in the inventory until step 15;
    // taken earlier, it would turn the hero's long show into the short one.
    const bool cog = inv_GetCount("Q_ZAHNRAD") > 0;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kDuelE, 310, 40, 40);
        After(self, 5, 600);
        break;
    case 5:
        cam_WalkObject(HERO, kDuelF, 120);
        // Only Horpach's walk sets the delay; the hero's walking time is ignored.
        After(self, 6, cam_WalkObject("HORPACH", kDuelE, 80) + 200);
        break;
    case 6:
        cam_TurnObject("HORPACH", 270);
        After(self, 7, 200);
        break;
    case 7:
        cam_FaceObject(HERO, "HORPACH");
        Say("ASLIGHTHORPACH_IAMGREAT", self, 8);
        break;
    case 8:
        cam_TurnObject(HERO, 310);
        After(self, 9, 300);
        break;
    case 9:
        StartShow(!cog);
        // The wait has to match the show just started: with the cog, short here and long in step
        // 13; without it, the other way round.
        After(self, 10, cog ? FOREST_SHORT_SHOW_MS : FOREST_LONG_SHOW_MS);
        cam_MoveTo(kDuelG, 310, 40, 40);
        break;
    case 10: Say(cog ? "ASLIGHTODR_LAUGH" : "ASLIGHTODR_IMPRESSIVE", self, 11); break;
    case 11:
        cam_WalkObject(HERO, kDuelE, 120);
        After(self, 12, cam_WalkObject("HORPACH", kDuelH, 80) + 200);
        break;
    case 12:
        cam_TurnObject("HORPACH", 270);
        cam_TurnObject(HERO, 270);
        Say("ASLIGHTODR_IBEATYA", self, 13);
        break;
    case 13:
        StartShow(cog);
        After(self, 14, cog ? FOREST_LONG_SHOW_MS : FOREST_SHORT_SHOW_MS);
        break;
    case 14: Say(cog ? "ASLIGHTODR_WHATYASAYNOW" : "ASLIGHTODR_OOPS", self, 15); break;
    case 15:
        // Without the cog the duel skips to 21, past the reward and the vision, and leaves
        // s.horpach as it was, so it can be tried again.
        if (!cog) {
            Say("ASLIGHTHORPACH_TRYAGAIN", self, 21);
            break;
        }
        Say("!ASLIGHTHORPACH_ILOST", self, 16);
        inv_RemoveItem("Q_ZAHNRAD", 1);
        s.horpach = 7;
        frs_GiveQuestReward(12);
        break;
    case 16:
        // Steps 16 to 20 are reached only by the winner. The movie is requested 4000 after the
        // first screen effect starts, and the second effect gets as long before the closing words.
        scrfx_Start(8);
        After(self, 17, 4000);
        break;
    case 17:
        mov_Request("VISION2", 0);
        After(self, 18, 250);
        break;
    case 18:
        scrfx_Start(10);
        After(self, 19, 4000);
        break;
    case 19: After(self, 20, 500); break;
    case 20: Say("!ODRICK_POSTVISION", self, 21); break;
    case 21:
        cam_MoveToHero(40, 40);
        After(self, 22, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- Lonicera's shop ----------------------------------------------------------------------------

constexpr int SHOP_YES = 3, SHOP_WAIT = 1, SHOP_OPEN_STEP = 2;

// The flag is up from the question until the shop list is opened or the offer is declined. The
// question is queued with -3, the number that stands for declining.
void frs_AskShop()
{
    gForestState.flags |= frf_SHOP_OPEN;
    Say("LONICERA_SHOPPING", frs_ShopAnswer, -SHOP_YES);
}

// Accepting runs through 3, 1 and 2: the reply, a pause of 500 after it, then the trade list.
// These numbers share one parameter with the refusal, -3, so they must stay distinct.
void frs_ShopAnswer(int answer)
{
    if (answer == SHOP_YES) {
        Say("LONICERA_SHOPYES", frs_ShopAnswer, SHOP_WAIT);
    } else if (answer == SHOP_WAIT) {
        After(frs_ShopAnswer, SHOP_OPEN_STEP, 500);
    } else if (answer == SHOP_OPEN_STEP) {
        // A list from a save may lack its end entry: no more than the block's 65 bytes are read.
        inv_OpenTraderList(gForestTraderGoods, FOREST_GOODS_SIZE / int(sizeof(TraderGood)), "LONICERA_TRADE");
        // Cleared as soon as the list has been requested, not when trading ends.
        gForestState.flags &= ~frf_SHOP_OPEN;
    } else if (answer == -SHOP_YES) {
        gForestState.flags &= ~frf_SHOP_OPEN;
    }
}
