// regions/volcano/talk.cpp — what the volcano's villagers answer, by the story so far, and the
// errands each answer moves on.
#include <cstring>

#include "hero/experience.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/script.h"
#include "world/trigger.h"

// Answers a villager who is spoken to: the map number and then the name pick a routine, which
// queues a line and moves the story on. The routines share gVolcanoState, so one villager's answer
// depends on what another has changed: meeting the master lets the brother ask for evidence, and
// that in turn lets Fredo offer his help. Where a routine has several separate tests, their order
// decides how many lines and story steps one talk brings. Progress lives in the story block, while
// goods to be handed over are looked up in the inventory at the moment of the talk.
constexpr int SHACH_GIFTS = 7;

// Whole names are compared, case and spaces included, so "SHACH GUARD" does not match "SHACH
// GUARD2".
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static bool Carries(const char* item) { return inv_GetCount(item) > 0; }
static void Bonus(int points) { hero_AddExperience(-points, 0); }

// --- the outer volcano ------------------------------------------------------------------------

static void ShachGuard()
{
    VolcanoState& s = gVolcanoState;
    if (s.guardPassed == 1) {
        Say("SHACHGUARD_DONE");
        return;
    }
    // The old value is kept because it decides both the greeting and the reminder. With 3 gifts
    // the first talk queues just the greeting, the second just the reminder.
    const u8 talked = s.guardTalked;
    if (talked == 0) {
        quest_Add("QUESTLOG_FIND7GAENS");
        Say("!SHACHGUARD_1ST");
    }
    // A first talk with 7 gifts already in hand runs through both parts: the quest is added, then
    // closed in the same call.
    if (inv_GetCount("Q_GAEN") < SHACH_GIFTS) {
        if (talked > 0) Say("SHACHGUARD_2ND");
    } else {
        Say("SHACHGUARD_DONE");
        s.guardPassed = 1;
        trg_MarkZoneDone("W_HANDELSMEISTERA");
        // Asks for 100 rather than 7, so gifts collected beyond the 7 are covered too.
        inv_RemoveItem("Q_GAEN", 100);
        Bonus(6000);
        quest_AddDone("QUESTLOG_FIND7GAENS");
        vlc_RunShachGuards(0);
    }
    s.guardTalked = 1;
}

// --- the village --------------------------------------------------------------------------------

static void Master()
{
    VolcanoState& s = gVolcanoState;
    // The reminder sits in the else branch, so the first talk does not queue it on top of the
    // greeting. Once a coin has been found he is silent here, and the counting is left to
    // MasterMoved.
    if (s.masterMet == 0) {
        Say("!MASTER_1TALK");
        s.masterMet = 1;
        s.masterMoved = 1;
        // Raised from 0 only, so a worker who is already further on keeps his state.
        if (s.workerState == 0) s.workerState = 1;
        quest_AddDone("QUESTLOG_GOTOHMEISTER");
        Bonus(5000);
        quest_Add("QUESTLOG_GET3COINS");
    } else if (s.masterMet == 1 && s.coinsFound == 0) {
        Say("MASTER_NEED3");
    }
}

// At his second place the master counts the coins brought.
static void MasterMoved()
{
    const VolcanoState& s = gVolcanoState;
    if (s.masterMet != 1) return;
    // The line tells what is still missing: with coinsFound at 1 he asks for 2 more. A count above
    // 3 gets no answer.
    switch (s.coinsFound) {
    case 0: Say("MASTER_NEED3"); break;
    case 1: Say("MASTER_NEED2"); break;
    case 2: Say("MASTER_NEED1"); break;
    case 3:
        Bonus(15000);
        scr_QueueConversation("MASTER_QUESTDONE", vlc_RunMasterFarewell, 0);
        break;
    default: break;
    }
}

// State 0 becomes 1 before the tests, so the very first talk already asks for the bomb, with the
// blast routine queued behind that line. State 2 gets no answer.
static void Worker()
{
    VolcanoState& s = gVolcanoState;
    if (s.workerState == 0) s.workerState = 1;
    if (s.workerState == 1)
        scr_QueueConversation("!WORKER_NEEDBOMB", vlc_RunWorkerBlast, 0);
    else if (s.workerState == 3)
        Say("WORKER_REPAIRIT");
    else if (s.workerState == 4)
        Say("WORKER_QUESTDONE");
}

// Each test reads the values the tests before it left.
static void Brother()
{
    VolcanoState& s = gVolcanoState;
    // Stands before the steps that set state 2, so the request for evidence and this reminder
    // cannot both come in one talk.
    if (s.brotherState == 2 && !Carries("Q_DOKU")) Say("BROTHER_MOREEVIDENCE");
    if (s.brotherState == 1) {
        if (s.masterMet < 1) {
            Say("!BROTHER_1TALK");
        } else {
            Say("!BROTHER_NEEDEVIDENCE");
            s.brotherState = 2;
            quest_Add("QUESTLOG_BRINGEVIDENCE");
        }
    }
    // A first talk after the master has been met goes from 0 through 1 to 2 in one call and queues
    // both lines. Before that it stops at 1, and the test above takes it to 2 on a later talk.
    if (s.brotherState < 1) {
        Say("!BROTHER_1TALK");
        s.brotherState = 1;
        if (s.masterMet > 0) {
            Say("!BROTHER_NEEDEVIDENCE");
            s.brotherState = 2;
            quest_Add("QUESTLOG_BRINGEVIDENCE");
        }
    }
    if (s.brotherState == 3) Say("BROTHER_QUESTDONE");
    // The evidence is taken in whatever state he is, even on a first talk. As this follows the
    // test for state 3, the talk that brings him there does not queue his closing line as well;
    // that waits for the next one.
    if (Carries("Q_DOKU")) {
        inv_RemoveItem("Q_DOKU", 1);
        Say("!BROTHER_HEREISCOIN");
        inv_AddItem("Q_COIN_C", 1);
        // Has to move together with the coin, because the master goes by this count and not by the
        // inventory.
        s.coinsFound++;
        s.brotherState = 3;
        quest_AddDone("QUESTLOG_BRINGEVIDENCE");
        Bonus(5000);
    }
}

static void Grandpa()
{
    VolcanoState& s = gVolcanoState;
    // The steam is decided first: once it is cut, the repair line is the answer whatever the state
    // of the wall.
    if (s.steamCut == 0) {
        if (s.wallBlown == 0) Say("GRANDPA1_1TALK");
        if (s.wallBlown) {
            Say("GRANDPA1_GOODJOB");
            s.grandpaThanked = 1;
            return;
        }
    }
    if (s.steamCut) {
        Say("GRANDPA1_REPAIRIT");
        return;
    }
    if (s.grandpaThanked == 1) Say("GRANDPA1_QUESTDONE");
}

static void LeglessGrandpa()
{
    const VolcanoState& s = gVolcanoState;
    if (s.wallBlown == 0)
        Say("GRANDPA2_1TALK");
    else if (s.pipeRepaired == 0)
        Say("GRANDPA2_2TALK");
    else
        Say("GRANDPA2_3TALK");
}

static void Fredo()
{
    VolcanoState& s = gVolcanoState;
    // Stands apart from the errand: without the axe this line is queued first, and whatever the
    // state below calls for follows it.
    if (!Carries("WP_AXE")) Say("!FREDO_1TALK");
    if (s.fredoState < 1) {
        // He moves on while the brother is waiting for evidence. The 1 set here is picked up by
        // the next test in the same call.
        if (s.brotherState == 2)
            s.fredoState = 1;
        else if (s.brotherState < 2)
            Say("FREDO_TALKING");
    }
    if (s.fredoState == 1) {
        Say("!FREDO_IHELPYOU");
        s.fredoState = 2;
        quest_Add("QUESTLOG_BRINGCRYSTAL");
    } else if (s.fredoState == 2 && !Carries("Q_CRYST_BLUE")) {
        Say("!FREDO_IHELPYOU");
    }
    // A separate test, so a crystal already carried when the quest is given is traded at once: one
    // talk can take fredoState from 0 through 1 and 2 to 3.
    if (s.fredoState == 2 && Carries("Q_CRYST_BLUE")) {
        inv_RemoveItem("Q_CRYST_BLUE", 1);
        quest_AddDone("QUESTLOG_BRINGCRYSTAL");
        Bonus(7000);
        scr_QueueConversation("FREDO_IDOTRADE", vlc_RunCrystalCandidate, 0);
        s.fredoState = 3;
        // Leaving here saves the line for state 3 for the next talk.
        return;
    }
    if (s.fredoState == 3) Say("FREDO_NOTYET");
}

static void Prayer()
{
    VolcanoState& s = gVolcanoState;
    if (s.prayerState == 0) {
        Say("!PRAYER_1TALK");
        scr_ShowObjects("TRADER2");
        scr_ShowObjects("TRADER3");
        scr_ShowObjects("TRADER4");
        // Goes from 0 straight to 2, the value UpdateVillage waits for before it opens the jail.
        s.prayerState = 2;
        quest_Add("QUESTLOG_PRAYERCOIN");
    } else if (s.prayerState == 2) {
        Say("PRAYER_QUESTDONE");
    }
}

static void Gambler()
{
    quest_Add("QUESTLOG_NEEDQUATTERBALL");
    // The ball counts before the coin. Without the ball he explains himself, unless the coin is
    // already carried; then he says nothing.
    if (Carries("Q_BALLBLUE")) {
        if (gVolcanoState.gamblerBeaten)
            Say("GAMBLER_QUESTDONE");
        else
            scr_QueueConversation("ASGAMBLER_LETSPLAY", vlc_RunGamblerGame, 0);
    } else if (!Carries("Q_COIN_B")) {
        Say("GAMBLER_1TALK");
    }
}

static void Trader1()
{
    VolcanoState& s = gVolcanoState;
    // The arrest and the barter are separate questions. While arrestState is 0 the master decides
    // between small talk and the arrest; trading depends on the open jail alone.
    if (s.arrestState == 0) {
        if (s.masterMet == 0)
            Say("TRADER1_1TALK");
        else
            vlc_RunArrest(0);
    }
    if (s.jailOpened) vlc_TalkBarterTrader(1);
}

// The village's plain answers.
static const char* const kVillageLines[][2] = {
    { "GUARD1", "GUARD_NOBODYLEAVE" },        { "HANDELSMEISTER2", "CANDIDATE_NOTYET" },
    { "WOMAN1", "WOMAN1_1TALK" },             { "WOMAN2", "WOMAN2_1TALK" },
    { "WOMAN3", "WOMAN3_1TALK" },             { "GUARDJAIL", "GUARD2_1TALK" },
    { "GUARDDUMMY", "SHACHGUARD2_IN" },
};

static void Village(const char* name)
{
    VolcanoState& s = gVolcanoState;
    // A name found in this table is finished after its one line; the chain below serves those
    // whose answer depends on the story.
    for (const auto& line : kVillageLines)
        if (Is(name, line[0])) {
            Say(line[1]);
            return;
        }
    if (Is(name, "SHACH_TRADERX")) {
        // Silent while its own conversation is open.
        if (s.talkFlags & 1) return;
        s.talkFlags |= 1;
        scr_QueueConversation("SHACH_TRADERX_1TALK", vlc_OpenVillageTrader, -1);
    } else if (Is(name, "HANDELSMEISTER")) {
        Master();
    } else if (Is(name, "HANDELSMEISTERAS")) {
        MasterMoved();
    } else if (Is(name, "WORKER")) {
        Worker();
    } else if (Is(name, "STALLKNECHT")) {
        if (s.stableBoyMet == 0) {
            Say("FORKBOY_1TALK");
            s.stableBoyMet = 1;
        } else if (s.stableBoyMet == 1) {
            Say("FORKBOY_2TALK");
        }
    } else if (Is(name, "TRADER1")) {
        Trader1();
    } else if (Is(name, "TRADER2") || Is(name, "TRADER3") || Is(name, "TRADER4")) {
        // The seventh character is the trader's number, so "TRADER3" gives 3. As the names are
        // matched in full first, it can be just 2, 3 or 4.
        if (s.jailOpened) vlc_TalkBarterTrader(u8(name[6] - '0'));
    } else if (Is(name, "BRUDER")) {
        Brother();
    } else if (Is(name, "GRANDPA")) {
        Grandpa();
    } else if (Is(name, "LEGLESSGRANDPA")) {
        LeglessGrandpa();
    } else if (Is(name, "SHACH FREDO")) {
        Fredo();
    } else if (Is(name, "SHACH PRAYER")) {
        Prayer();
    } else if (Is(name, "ZOCKER")) {
        Gambler();
    }
}

void vlc_HandleTalk(const char* name)
{
    // Must come before the comparisons, since strcmp cannot take a null.
    if (!name) return;
    switch (gMapNumber) {
    case 1: Village(name); break;
    case 5:
        if (Is(name, "SHACH GUARD"))
            ShachGuard();
        else if (Is(name, "SHACH GUARD2"))
            Say("SHACHGUARD2_1ST");
        break;
    case 6:
        if (Is(name, "TALIS")) Say("TALIS_WHATSUP");
        break;
    default: break;
    }
}
