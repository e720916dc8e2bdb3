// regions/forest/talk.cpp — the forest's conversations: each speaker's quest stage in the story
// block, chosen by the stage, the story flags and what the hero carries; and the quest rewards.
#include <cstring>
#include <initializer_list>

#include "hero/experience.h"
#include "regions/forest/forest.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/trigger.h"

// Turns a talk with a named character into queued conversations, quest log entries, item exchanges
// and a new stage in gForestState. frs_HandleTalk chooses by map, the map's function matches the
// name, and the character's own function acts on the stage number. Conversations are only queued,
// so stages and items have already changed by the time the words are heard. Stages also reach
// across characters: Merina advances Siniver, Sarina unlocks Leona, and Horpach's stage steers
// Lonicera and Meriven, so a stage number must not be changed without checking its other readers.
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
// Compares exactly, case included, and needs two real strings; frs_HandleTalk turns a null name
// away first.
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// True for one or more. MakeGold relies on the result counting as exactly 0 or 1.
static bool Holds(const char* item) { return inv_GetCount(item) > 0; }
static void Give(const char* item) { inv_AddItem(item, 1); }
static void Take(const char* item) { inv_RemoveItem(item, 1); }
static void AddDone(const char* key) { quest_AddDone(key); }

// --- rewards ------------------------------------------------------------------------------------

static const i32 kRewards[FOREST_REWARDS] = { 3000, 2000, 5000, 3000, 4000, 2000, 4000,
                                              6000, 2000, 4000, 2000, 3000, 4000, 6000 };

// An index outside the table gives nothing. The amount is passed with its sign turned, so index 3
// calls hero_AddExperience with -3000.
void frs_GiveQuestReward(int index)
{
    if (index < 0 || index >= FOREST_REWARDS) return;
    hero_AddExperience(-kRewards[index], 0);
}

// --- map 1: the village -------------------------------------------------------------------------

static void Merina()
{
    ForestState& s = gForestState;
    // Stage 0 hands out the errand, stage 1 waits for the full bucket that Irwen gives on map 9,
    // and stage 2 is the end. The bucket is first looked for on the second talk, even if the hero
    // already has it.
    if (s.merina == 0) {
        Say("!MERINA_1TALK");
        quest_Add("QUESTLOG_FINDBUCKETF");
        s.merina = 1;
    } else if (s.merina == 1) {
        if (Holds("Q_BUCKET_F")) {
            Say("!MERINA_THEREISWATER");
            Take("Q_BUCKET_F");
            AddDone("QUESTLOG_FINDBUCKETF");
            s.merina = 2;
            frs_GiveQuestReward(3);
            // Puts Siniver straight at the stage where he speaks of the race, whatever his stage
            // was before.
            s.siniver = 2;
        } else {
            Say("MERINA_WHEREISWATER");
        }
    } else if (s.merina == 2) {
        Say("MERINA_QUESTDONE");
    }
}

static void Lisa()
{
    ForestState& s = gForestState;
    // A won race outranks the quest flag, which stays set after Siniver gives it; tested the other
    // way round, Lisa would send the hero to race again.
    if (s.flags & frf_RACE_WON) {
        Say("LISA_NOT_YOU_AGAIN");
    } else if (s.flags & frf_RACE_QUEST) {
        s.flags &= ~frf_RACE_OFFER;
        // The journey starts from the conversation's callback, not from this call.
        scr_QueueConversation("LISA_1TALK", frs_StartRaceTravel, 0);
    } else {
        Say("!LISA_BUGRACE");
    }
}

// The counts only grow, and hold at 255: a wrap to 0 would forget a tool already shown.
static void Count(u8& counted, const char* item)
{
    // Adds up in int so the cap can work: 250 + 10 gives 260 and is stored as 255. A knife carried
    // through two checks counts twice, which is harmless because the counts are only tested for
    // zero.
    const int n = counted + inv_GetCount(item);
    counted = u8(n > 255 ? 255 : n);
}

static void ArunaToolCheck()
{
    ForestState& s = gForestState;
    Count(s.forksCounted, "Q_TUNINGFORK");
    Count(s.knivesCounted, "Q_KNIFE");
    // Tests the counts, not the bag, so a tool shown once still counts after the hero has parted
    // with it.
    if (!s.forksCounted && !s.knivesCounted) {
        Say("!ARUNA_NEEDALL");
    } else if (!s.knivesCounted) {
        Say("ARUNA_NEEDKNIFE");
    } else if (!s.forksCounted) {
        Say("ARUNA_NEEDFORK");
    } else {
        Say("!ARUNA_QHHASBOTH");
        quest_Add("QUESTLOG_TUNEHARP");
        AddDone("QUESTLOG_FINDTOOLS");
        frs_GiveQuestReward(5);
        // Strings the hero already has are not doubled.
        if (!Holds("Q_STRINGS")) Give("Q_STRINGS");
        s.aruna = 2;
    }
}

static void Aruna()
{
    ForestState& s = gForestState;
    switch (s.aruna) {
    case 0:
        Say("!ARUNA_1TALK");
        quest_Add("QUESTLOG_FINDTOOLS");
        // Has to come before the check, which may raise the stage to 2 in the same talk; set
        // afterwards, it would throw that away.
        s.aruna = 1;
        ArunaToolCheck();
        break;
    case 1: ArunaToolCheck(); break;
    case 2:
        Say("ARUNA_GOTUNEHARP");
        AddDone("QUESTLOG_FINDTOOLS");
        quest_Add("QUESTLOG_TUNEHARP");
        break;
    case 3: Say("ARUNA_QUESTDONE"); break;
    default: break;
    }
}

static void Village(const char* name)
{
    if (Is(name, "MERINA")) {
        Merina();
    } else if (Is(name, "LISA")) {
        Lisa();
    } else if (Is(name, "PRIONA")) {
        // True from stage 4, the one at which Siniver himself says his quest is done.
        if (gForestState.siniver > 3) {
            Say("STATIST1_QUESTDONE");
        } else {
            Say("!STATIST1_1TALK");
            quest_Add("QUESTLOG_SINIVER");
        }
    } else if (Is(name, "YENIE")) {
        Say("!STATIST2_1TALK");
    } else if (Is(name, "SHAIDAR")) {
        Say("!STATIST3_1TALK");
    } else if (Is(name, "ARUNA")) {
        Aruna();
    } else if (Is(name, "TASHA")) {
        Say("STATIST5_1TALK");
    } else if (Is(name, "GUARD1")) {
        Say("GUARD1_1TALK");
    }
}

// --- maps 3 and 4: the gold makers, the meadow ----------------------------------------------------

struct GoldMaker {
    const char* makeGold;
    const char* needSilk;
    const char* needSting;
    const char* giveGold;
    const char* questDone;
    const char* moreGold;
    // Set for Elebeth only: she takes the silk and the sting, while with Myrka the hero keeps
    // both.
    bool takesReagents;
};
static const GoldMaker kMyrka = { "MYRKA_IMAKEGOLD",   "MYRKA_UNEEDSILK",   "MYRKA_UNEEDSTING",   "!MYRKA_GIVEGOLD",
                                  "MYRKA_QUESTDONE",   "MYRKA_HEREISMOREGOLD", false };
static const GoldMaker kElebeth = { "ELEBETH_IMAKEGOLD", "ELEBETH_UNEEDSILK", "ELEBETH_UNEEDSTING", "ELEBETH_GIVEGOLD",
                                    "ELEBETH_QUESTDONE", "ELEBETH_HEREISMOREGOLD", true };

// Both gold makers ask for silk and sting; once the gold is made, both are done.
static void MakeGold(const GoldMaker& g)
{
    ForestState& s = gForestState;
    quest_Add("QUESTLOG_REAGENTS");
    // Silk counts 2 and sting 1. With only the sting the code is 1 and silk is asked for, with
    // only the silk it is 2 and the sting is asked for, and 3 means both are there. At 0 just the
    // opening words are said.
    const int code = 2 * Holds("Q_MANTISSILK") + Holds("Q_BEESTING");
    Say(g.makeGold);
    if (code == 1) Say(g.needSilk);
    if (code == 2) Say(g.needSting);
    if (code != 3) return;
    Say(g.giveGold);
    AddDone("QUESTLOG_REAGENTS");
    if (g.takesReagents) {
        Take("Q_MANTISSILK");
        Take("Q_BEESTING");
    }
    // Sets both makers to the last stage, so the gold cannot be made a second time by going to the
    // other one.
    s.myrka = s.elebeth = 2;
}

static void MoreGold(const GoldMaker& g)
{
    // The condition joins both tests before the choice: holding the gold or having caught Jeck
    // gives the closing words, otherwise more gold is offered.
    Say(Holds("Q_FAIRYGOLD") || (gForestState.flags & frf_JECK_CAUGHT) ? g.questDone : g.moreGold);
}

static void Myrka()
{
    ForestState& s = gForestState;
    if (s.myrka == 0) {
        Say("!MYRKA_1TALK");
        s.myrka = 1;
        quest_Add("QUESTLOG_GOMEADOW");
    } else if (s.myrka == 1) {
        // Myrka makes gold only after the hero has met Elebeth; until then she sends him to the
        // meadow.
        if (s.elebeth == 0) Say("MYRKA_GOTOMEADOW");
        if (s.elebeth == 1) MakeGold(kMyrka);
    } else if (s.myrka == 2) {
        MoreGold(kMyrka);
    }
}

static void Elebeth()
{
    ForestState& s = gForestState;
    if (s.elebeth == 0) {
        Say("!ELEBETH_1TALK");
        s.elebeth = 1;
        AddDone("QUESTLOG_GOMEADOW");
    } else if (s.elebeth == 1) {
        MakeGold(kElebeth);
    } else if (s.elebeth == 2) {
        MoreGold(kElebeth);
    }
}

// Shared by Teli and Fendia. The met argument refers to a field of the story block, so setting it
// here is what makes the meeting last. addFirst decides only the order in which the two log
// entries are written.
static void SealKeeper(u8& met, const char* first, const char* done, const char* noSeal, bool addFirst)
{
    if (met == 0) {
        Say(first);
        met = 1;
        if (addFirst) {
            quest_Add("QUESTLOG_FINDSEALS");
            AddDone("QUESTLOG_GOMEADOW");
        } else {
            AddDone("QUESTLOG_GOMEADOW");
            quest_Add("QUESTLOG_FINDSEALS");
        }
    } else if (met == 1) {
        Say(gForestState.duna == 2 ? done : noSeal);
    }
}

static void Jeck()
{
    ForestState& s = gForestState;
    // Until he is caught there is no talk, only a line about the light, and the quest stages are
    // not touched.
    if (!(s.flags & frf_JECK_CAUGHT)) {
        scr_QueueLine("QH_GOLDENLIGHT");
        cam_ClearMarks();
        return;
    }
    if (s.jeck == 0) {
        Say("JECK_1TALK");
        Say("ODRICK_JECKTALK");
        s.jeck = 1;
    }
    // A separate test, so the first talk runs on from stage 0 through 1 and asks the riddle at
    // once.
    if (s.jeck == 1) {
        // Set before the riddle is asked, so a later talk takes the branch that offers it again.
        s.jeck = 2;
        frs_AskRiddle();
    } else if (s.jeck == 2) {
        scr_QueueConversation("JECK_RIDDLEAGAIN", frs_RiddleAgainAnswer, -1);
    } else if (s.jeck == 3) {
        Say("JECK_QUESTDONE");
    }
}

static void Meadow(const char* name)
{
    ForestState& s = gForestState;
    if (Is(name, "TELI"))
        SealKeeper(s.teliMet, "!TELI_1TALK", "TELI_QUESTDONE", "!TELI_NOSEAL", false);
    else if (Is(name, "FENDIA"))
        SealKeeper(s.fendiaMet, "!FENDIA_1TALK", "FENDIA_QUESTDONE", "FENDIA_NOSEAL", true);
    else if (Is(name, "ELEBETH"))
        Elebeth();
    else if (Is(name, "TOLLEMCHEN"))
        Jeck();
}

// --- maps 9, 11, 22, 29: the bucket, the flower, the race, the maze -------------------------------

static void IrwenExchange()
{
    // Swaps the empty bucket for the winter flower and a full bucket. The full bucket is what
    // Merina waits for, and the flower is one of the four Horpach needs.
    Take("Q_BUCKET_E");
    Give("Q_FLOWER_WI");
    Give("Q_BUCKET_F");
    gForestState.irwen = 3;
}

static void Irwen()
{
    ForestState& s = gForestState;
    switch (s.irwen) {
    case 0:
        // A hero who arrives with the bucket skips the errand and goes straight to stage 3.
        // FINDBUCKET is not closed here because it is not added before stage 2.
        if (Holds("Q_BUCKET_E")) {
            Say("!IRWEN_ALLDONE");
            IrwenExchange();
        } else {
            Say("!IRWEN_1TALK");
            s.irwen = 1;
        }
        break;
    case 1:
        Say("!IRWEN_RIVERPOISON");
        s.irwen = 2;
        break;
    case 2:
        if (Holds("Q_BUCKET_E")) {
            AddDone("QUESTLOG_FINDBUCKET");
            Say("!IRWEN_GIVESFLOWERBUCKET");
            IrwenExchange();
        } else {
            Say("IRWEN_NOBUCKET");
            quest_Add("QUESTLOG_FINDBUCKET");
            s.irwenBucket = 1;
        }
        break;
    case 3: Say("IRWEN_QUESTDONE"); break;
    default: break;
    }
}

static void Leona()
{
    ForestState& s = gForestState;
    if (s.leona == 2) {
        Say("LEONA_QUESTDONE");
    } else if (s.sarina != 2) {
        // While Sarina's maze is not done, Leona only introduces herself or reminds the hero; what
        // follows needs sarina to be 2.
        if (s.leona == 0) {
            Say("!LEONA_1TALK");
            s.leona = 1;
        } else {
            Say("LEONA_NOTDONE");
        }
    } else if (s.leona == 1) {
        Say("!LEONA_GIVEFLOWER");
        AddDone("QUESTLOG_HELPSARINA");
        s.leona = 2;
    } else if (s.leona == 0) {
        // First meeting with the maze already done: introduction and thanks come in one talk, and
        // stage 1 is skipped.
        Say("!LEONA_1TALK");
        Say("!LEONA_GIVEFLOWER");
        s.leona = 2;
        AddDone("QUESTLOG_HELPSARINA");
    }
}

// Stage 2 may end in stage 3 in the same talk, which then goes on with Gwen.
static void Siniver()
{
    ForestState& s = gForestState;
    if (s.siniver == 0) {
        Say("!SINIVER_1TALK");
        quest_Add("QUESTLOG_FINDBUCKETF");
        AddDone("QUESTLOG_SINIVER");
        s.siniver = 1;
    } else if (s.siniver == 1) {
        Say("SINIVER_HELPMERINA");
    } else if (s.siniver == 2 && !(s.flags & frf_RACE_WON)) {
        Say("SINIVER_ILIKERACES");
        quest_Add("QUESTLOG_WINRACE");
        AddDone("QUESTLOG_SINIVER");
        // This flag is what makes Lisa offer the journey to the race instead of just talking about
        // it.
        s.flags |= frf_RACE_QUEST;
    } else if (s.siniver == 2) {
        AddDone("QUESTLOG_WINRACE");
        if (Holds("Q_WILLOW")) {
            Say("!SINIVER_GIVETICKET");
            s.siniver = 3;
        }
    }
    // Not an else, so a stage 2 talk that hands over the ticket carries on here at once. Stage 3
    // repeats this on later talks.
    if (s.siniver == 3) {
        Say("!SINIVER_FREEGWEN");
        quest_Add("QUESTLOG_FREEGWEN");
    } else if (s.siniver == 4) {
        Say("SINIVER_QUESTDONE");
    }
}

static void Sarina()
{
    ForestState& s = gForestState;
    constexpr u32 ENEMIES = otm_KNOCKALL | otm_CREATURE;   // 0x802
    // A zone the map lacks holds no creature.
    const bool cleared =
        trg_CountObjectsInZone("_ENEMYCOUNT", ENEMIES) <= 0 && trg_CountObjectsInZone("_ENEMYCOUNT2", ENEMIES) <= 0;
    // Taken at any stage. If the hero clears the maze before the first talk, Sarina introduces
    // herself and thanks him together.
    if (cleared) {
        AddDone("QUESTLOG_HELPSARINA");
        if (s.sarina == 0) {
            Say("!SARINA_1TALK");
            Say("SARINA_QUESTDONE");
            AddDone("QUESTLOG_HELPSARINA");
        } else {
            Say("SARINA_QUESTDONE");
        }
        // Leona's flower depends on this value.
        s.sarina = 2;
        // The cleared branch runs on every later talk while the zones stay empty, so the reward
        // needs its own mark to be given once.
        if (s.sarinaReward == 0) {
            frs_GiveQuestReward(11);
            s.sarinaReward = 1;
        }
    } else if (s.sarina == 2) {
        // Stage 2 holds even when creatures are counted in the zones again; the quest does not
        // reopen.
        Say("SARINA_QUESTDONE");
        AddDone("QUESTLOG_HELPSARINA");
    } else if (s.sarina == 1) {
        Say("SARINA_MAZEOCCUPIED");
    } else if (s.sarina == 0) {
        Say("!SARINA_1TALK");
        quest_Add("QUESTLOG_HELPSARINA");
        s.sarina = 1;
    }
}

// --- map 2: the fairy town ------------------------------------------------------------------------

static void Apydia()
{
    ForestState& s = gForestState;
    if (s.apydia == 0) {
        Say("!APYDIA_1TALK");
        quest_Add("QUESTLOG_GETBEES");
        Give("Q_BEEGLASS");
        s.apydia = 1;
    } else if (s.apydia == 1) {
        // Only the full number of bees ends the quest. With FOREST_BEES at 5, the length of the
        // name list in state.cpp, counts of 1 to 4 get the not-all answer.
        const int bees = inv_GetCount("Q_BEE");
        if (bees == 0) {
            Say("APYDIA_NOBEES");
        } else if (bees == FOREST_BEES) {
            Say("APYDIA_ALLBEES");
            Take("Q_BEEGLASS");
            AddDone("QUESTLOG_GETBEES");
            s.apydia = 2;
            frs_GiveQuestReward(9);
        } else {
            Say("APYDIA_NOTALLBEES");
        }
    } else if (s.apydia == 2) {
        Say("APYDIA_QUESTDONE");
    }
}

static void FairyTown(const char* name)
{
    static const char* const kFairies[9] = { "!FAIRY01_1TALK", "!FAIRY02_1TALK", "FAIRY03_1TALK",
                                             "FAIRY04_1TALK",  "!FAIRY05_1TALK", "FAIRY06_1TALK",
                                             "FAIRY07_1TALK",  "!FAIRY08_1TALK", "FAIRY09_1TALK" };
    if (Is(name, "APYDIA")) {
        Apydia();
    } else if (Is(name, "GUARD2")) {
        Say("GUARD2_1TALKF");
    } else if (std::strncmp(name, "FAIRY0", 6) == 0 && name[6] >= '1' && name[6] <= '9' && name[7] == 0) {
        // The digit picks the line: in FAIRY07, '7' - '1' is 6, the seventh entry. The test above
        // lets through only 1 to 9 followed by the end of the string, so FAIRY00 and FAIRY010
        // match nothing.
        Say(kFairies[name[6] - '1']);
    }
}

// --- map 7: the princess's hall -------------------------------------------------------------------

static void FormulaRemark()
{
    if (gForestState.flags & frf_BOOK3) Say("HORPACH_WRONGFORMULA");
}

static void MakeAntidote()
{
    Say("!HORPACH_MAKEANTIDOTE");
    for (const char* flower : { "Q_FLOWER_WI", "Q_FLOWER_SU", "Q_FLOWER_AU", "Q_FLOWER_SP" }) Take(flower);
    AddDone("QUESTLOG_ANTIDOTEITEMS");
    quest_Add("QUESTLOG_GETSMILE");
    // Stage 5 has effects elsewhere: Meriven leaves the inn for the hall at the next entry, and
    // Lonicera starts to offer the ray glass.
    gForestState.horpach = 5;
}

static void Horpach()
{
    ForestState& s = gForestState;
    const bool book2 = s.flags & frf_BOOK2;
    switch (s.horpach) {
    case 0:
        Say("!HORPACH_1TALK");
        quest_Add("QUESTLOG_GETWAND");
        s.horpach = 1;
        break;
    case 1:
        if (Holds("Q_WAND")) {
            Say("HORPACH_TAKEWAND");
            AddDone("QUESTLOG_GETWAND");
            s.horpach = 2;
        } else {
            Say("HORPACH_NEEDWAND");
        }
        break;
    case 2:
    case 3: {
        // Adds the counts of the four flower items; below 4 he keeps asking.
        int flowers = 0;
        for (const char* f : { "Q_FLOWER_SP", "Q_FLOWER_AU", "Q_FLOWER_SU", "Q_FLOWER_WI" }) flowers += inv_GetCount(f);
        quest_Add("QUESTLOG_ANTIDOTEITEMS");
        if (flowers < 4) {
            if (!book2) FormulaRemark();
            Say("ODRICK_WHEREISANTIDOTE");
            // Stages 2 and 3 differ only in this answer: the first refusal names the flowers,
            // later ones say that some are still lacking.
            if (s.horpach == 2) {
                Say("HORPACH_NEEDFLOWERS");
                s.horpach = 3;
            } else {
                Say("HORPACH_NOTALLFLOWERS");
            }
        } else if (book2) {
            MakeAntidote();
        } else {
            Say("!HORPACH_NEEDFORMULA");
            FormulaRemark();
            // All flowers are there and just the formula is lacking. From here on the flowers are
            // not counted again; only the second book matters.
            s.horpach = 4;
        }
        break;
    }
    case 4:
        if (book2) {
            MakeAntidote();
        } else {
            FormulaRemark();
            Say("HORPACH_GIMMEFORMULA");
        }
        break;
    case 5: Say("HORPACH_ANTIDOTEDONE"); break;
    // EnterHall in state.cpp raises stage 5 to 6; the duel itself begins in the callback.
    case 6: scr_QueueConversation("ASLIGHTODR_LETSPLAY", frs_LightDuel, 0); break;
    default: break;
    }
    // Stage 7 has no case in the switch, so it is answered here.
    if (s.horpach == 7) Say("HORPACH_QUESTDONE");
}

static void Lonicera()
{
    ForestState& s = gForestState;
    // While the shop's question is still open a further talk does nothing, which prevents a second
    // question. frs_EnterMap clears the flag.
    if (s.flags & frf_SHOP_OPEN) return;
    switch (s.lonicera) {
    case 0:
        Say("LONICERA_1TALK");
        Say("!LONICERA_TELLHONEY");
        quest_Add("QUESTLOG_TELLHONEY");
        s.lonicera = 1;
        break;
    case 1:
        if (Holds("Q_HONEY")) {
            Say("!LONICERA_GIVEPOPPA");
            AddDone("QUESTLOG_TELLHONEY");
            s.lonicera = 2;
        } else {
            Say("!LONICERA_TELLHONEY");
            quest_Add("QUESTLOG_TELLHONEY");
        }
        break;
    case 2:
        // Only at exactly 5 does she bring up the ray glass; at other stages of Horpach her shop
        // opens as usual.
        if (s.horpach == 5) {
            Say("!LONICERA_OFFERRAYGLASS");
            quest_Add("QUESTLOG_BEATHORPACH");
            s.lonicera = 3;
        } else {
            frs_AskShop();
        }
        break;
    case 3:
        // The glass waits for stage 7, the one at which Horpach says his quest is done. Until then
        // the offer is repeated and the shop stays shut.
        if (s.horpach == 7) {
            Say("!LONICERA_GIVERAYGLASS");
            AddDone("QUESTLOG_BEATHORPACH");
            s.lonicera = 4;
        } else {
            Say("!LONICERA_OFFERRAYGLASS");
        }
        break;
    case 4: frs_AskShop(); break;
    default: break;
    }
}

static void Meriven2()
{
    ForestState& s = gForestState;
    // Meriven's stages carry over from the inn, where she gives her flower and reaches 2. In the
    // hall, stages 0 and 1 get no answer.
    const bool filled = Holds("Q_RAYGLASS_F");
    if (s.meriven == 4) {
        Say(filled ? "MERIVEN_GOTTHEBEAM" : "MERIVEN_QUESTDONE");
    } else if (s.meriven == 3) {
        if (filled) {
            Say("MERIVEN_GOTTHEBEAM");
            s.meriven = 4;
        } else {
            Say("MERIVEN_AREYOUDAU");
        }
    } else if (s.meriven == 2) {
        if (Holds("Q_RAYGLASS_E")) {
            Say("MERIVEN_TELLYAHOW");
            quest_Add("QUESTLOG_USEVESSEL");
            s.meriven = 3;
        } else {
            Say("MERIVEN_MOONBEAM");
        }
    }
}

static void Hall(const char* name)
{
    ForestState& s = gForestState;
    static const char* const kGuests[3][3] = { { "AMBER2", "AMBER2_LTALK", "AMBER2_1TALK" },
                                               { "IRWEN2", "IRWEN2_LTALK", "IRWEN2_1TALK" },
                                               { "LEONA2", "LEONA2_LTALK", "LEONA2_1TALK" } };
    if (Is(name, "HELIANA")) {
        if (s.smile == 0) {
            Say("!HELIANA_1TALK");
            // A reminder of the vessel, given only when the antidote is made and the hero has
            // neither the empty nor the filled ray glass.
            if (s.horpach >= 5 && !Holds("Q_RAYGLASS_F") && !Holds("Q_RAYGLASS_E")) Say("MERIVEN_VESSEL");
        } else if (s.smile == 1) {
            Say("HELIANA_QUESTDONE");
            // Stages 1 and 2 give the same words; only the stored number moves on.
            s.smile = 2;
        } else if (s.smile == 2) {
            Say("HELIANA_QUESTDONE");
        }
    } else if (Is(name, "CORVINE")) {
        Say(s.smile ? "CORVINE_QUESTDONE" : "!CORVINE_1TALK");
    } else if (Is(name, "HORPACH")) {
        Horpach();
    } else if (Is(name, "LONICERA")) {
        Lonicera();
    } else if (Is(name, "MERIVEN2")) {
        Meriven2();
    } else {
        // Each row holds the name, the line for after the smile and the line for before it. A name
        // not in the list gets no answer.
        for (const auto& g : kGuests)
            if (Is(name, g[0])) Say(s.smile ? g[1] : g[2]);
    }
}

// --- map 8: the inn -------------------------------------------------------------------------------

static void Fiona()
{
    ForestState& s = gForestState;
    // Each new talk drops a bet still marked as running before frs_BetGame can start another.
    s.flags &= ~frf_BET_RUNNING;
    if (s.fionaMet == 0) {
        frs_NotePoppa();
        scr_QueueConversation("!FIONA_1TALK", frs_BetGame, 0);
        s.fionaMet = 1;
    } else if (s.betWon == 1) {
        Say("FIONA_NOTAGAIN");
    } else {
        frs_NotePoppa();
        scr_QueueConversation("FIONA_CHANGEDMIND", frs_BetGame, 0);
    }
}

static void Inn(const char* name)
{
    ForestState& s = gForestState;
    if (Is(name, "AMBER")) {
        if (s.amberMet == 0) {
            Say("!AMBER_1TALK");
            s.amberMet = 1;
        }
        if (s.flags & frf_MELODY_SOLVED) {
            Say("AMBER_QUESTDONE");
        } else {
            Say("AMBER_PLAYSONG");
            // Asking for the song starts the count of notes afresh.
            gForestMelodyNotes = 0;
        }
    } else if (Is(name, "FIONA")) {
        Fiona();
    } else if (Is(name, "MERIVEN")) {
        if (s.meriven == 0) {
            Say("!MERIVEN_1TALK");
            s.meriven = 1;
        } else if (s.meriven == 1 && (s.horpach == 2 || s.horpach == 3)) {
            // Comes only while Horpach is gathering flowers, at stage 2 or 3, and after she has
            // been met once. Stage 2 is where her talk in the hall picks up.
            Say("MERIVEN_GIVEFLOWER");
            s.meriven = 2;
        } else {
            Say("MERIVEN_MOONBEAM");
        }
    } else if (Is(name, "STATIST02")) {
        if (s.meriven && s.smile)
            Say("STATIST02_QUESTDONE");
        else
            Say(s.betWon == 1 ? "STATIST02_YOUGOTLUCK" : "STATIST02_1TALK");
    } else if (Is(name, "STATIST01")) {
        Say(s.horpach < 5 ? "!STATIST01_1TALK" : "STATIST01_MERIVENATINN");
    }
}

// --- map 24: the stone circle ---------------------------------------------------------------------

static void Duna()
{
    ForestState& s = gForestState;
    if (s.duna == 3) {
        Say("DUNA_QUESTDONE");
        return;
    }
    if (s.duna == 0) {
        Say("!DUNA_1TALK");
        quest_Add("QUESTLOG_FINDSEALS");
        quest_Add("QUESTLOG_FINDHERB");
    }
    if (s.duna <= 1) {
        const int seals = inv_GetCount("Q_HEARTC") + inv_GetCount("Q_HEARTB") + inv_GetCount("Q_HEARTA");
        static const char* const kSealKeys[3] = { "DUNA_HELPSEAL", "DUNA_FIRSTSEAL", "DUNA_SECONDSEAL" };
        // With no seals, the first talk ends after the introduction, and the reminder for 0 waits
        // until stage 1. With one or two seals the matching line comes even in the first talk, as
        // the count is the index into the three keys.
        if (seals < 3 && (seals > 0 || s.duna == 1)) {
            Say(kSealKeys[seals]);
            // Said once, when the herb is found before all the seals. The herb stays with the
            // hero, since stage 2 still asks for it.
            if (s.dunaHerbRemark == 0 && Holds("Q_WEED")) {
                s.dunaHerbRemark = 1;
                Say("DUNA_HERBUTNOSEAL");
                AddDone("QUESTLOG_FINDHERB");
            }
        } else if (seals == 3) {
            Say("DUNA_ALLSEALSBUTNOHERB");
            for (const char* h : { "Q_HEARTC", "Q_HEARTB", "Q_HEARTA" }) Take(h);
            // The herb belongs to the other branch of this if, so even a hero who carries it must
            // talk to Duna once more.
            s.duna = 2;
            AddDone("QUESTLOG_FINDSEALS");
            frs_GiveQuestReward(0);
        }
    } else if (s.duna == 2) {
        if (Holds("Q_WEED")) {
            Say("!DUNA_GIVESHAKE");
            AddDone("QUESTLOG_FINDHERB");
            frs_GiveQuestReward(2);
            s.duna = 3;
        } else {
            Say("DUNA_HELPHERB");
        }
    }
    // Only if the stage is still 0: three seals at the first meeting have already made it 2, and
    // that must stand.
    if (s.duna == 0) s.duna = 1;
}

static void Corina()
{
    ForestState& s = gForestState;
    // The double negation turns each flag bit into 0 or 1, so the sum is the number of baskets
    // hung, from 0 to 2.
    const int hung = !!(s.flags & frf_BASKET1) + !!(s.flags & frf_BASKET2);
    const bool basket = Holds("Q_BEEBASKET");
    auto allHung = [&] {
        Say("CORINA_ALLBEEBASKETS");
        s.corina = 2;
        AddDone("QUESTLOG_FINDBASKET");
        frs_GiveQuestReward(8);
    };
    if (s.corina == 0) {
        if (hung == 0) {
            Say("!CORINA_1TALK");
            quest_Add("QUESTLOG_FINDBASKET");
        } else if (hung == 1) {
            quest_Add("QUESTLOG_FINDBASKET");
            Say("!CORINA_1TALK");
            Say("CORINA_NOTALLBEEBASKETS");
            // Added while the hero still carries a basket that could be hung.
            if (basket) Say("CORINA_STANDUP");
        } else {
            Say("!CORINA_1TALK");
            quest_Add("QUESTLOG_FINDBASKET");
            allHung();
            // Without this return the stage just set to 2 would be put back to 1 below, and the
            // reward could be earned again.
            return;
        }
        s.corina = 1;
    } else if (s.corina == 1) {
        if (hung == 2) {
            allHung();
            return;
        }
        Say(hung == 0 ? "CORINA_NOBASKET" : "CORINA_NOTALLBEEBASKETS");
        if (basket) Say("CORINA_STANDUP");
    } else if (s.corina == 2) {
        Say("CORINA_QUESTDONE");
        AddDone("QUESTLOG_FINDBASKET");
    }
}

// --- the handler ----------------------------------------------------------------------------------

void frs_HandleTalk(const char* name)
{
    if (!name) return;
    // The map is chosen before the name, so a character gets an answer only on the map where the
    // name is listed; others are passed over in silence.
    switch (gMapNumber) {
    case 1: Village(name); break;
    case 2: FairyTown(name); break;
    case 3:
        if (Is(name, "MYRKA")) Myrka();
        break;
    case 4: Meadow(name); break;
    case 5:
        if (Is(name, "GWEN")) Say("GWEN_THANKYOU");
        break;
    case 7: Hall(name); break;
    case 8: Inn(name); break;
    case 9:
        if (Is(name, "IRWEN")) Irwen();
        break;
    case 11:
        if (Is(name, "LEONA")) Leona();
        break;
    case 21:
        if (Is(name, "FAIRY5"))
            Say(gForestState.forksCounted && gForestState.knivesCounted ? "LYSINTHIA_QUESTDONE" : "LYSINTHIA_1TALK");
        break;
    case 22:
        if (Is(name, "SINIVER")) Siniver();
        break;
    case 24:
        // Two plain tests, but a name can equal only one of them, so at most one of the two
        // characters speaks.
        if (Is(name, "DUNA")) Duna();
        if (Is(name, "CORINA")) Corina();
        break;
    case 29:
        if (Is(name, "SARINA")) Sarina();
        break;
    default: break;
    }
}
