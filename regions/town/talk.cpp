// regions/town/talk.cpp — the townsfolk's conversations chosen from the story block, and the end
// routines that add quest-log entries and finish errands.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "regions/town/town.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Picks each townsperson's words from gTownState and the hero's inventory, and moves the story on.
// drm_HandleTalk finds the person in kTownTalks and calls one function, which queues one or more
// conversations by key. State written there changes as soon as the text is queued, while a routine
// passed to SayThen waits for the conversation's end, for instance drm_AddQuestEntry or
// drm_ErrandDone with a step number. Information and errand bits gather this way; full information
// readies the messenger zones, and many people change their texts once the council is seen.
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static void SayThen(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
static bool Holds(const char* item) { return inv_GetCount(item) > 0; }

// The bit goes in first, so a reward asked for here already finds it. Bits 1, 2 and 4 have several
// givers, 8 comes with Sabrina's errand step and 16 with Salik's fern; 1 + 2 + 4 + 8 + 16 = 31 is
// TOWN_INFOS_DONE.
static void AddInfo(u8 bit, bool reward)
{
    gTownState.infos |= bit;
    if (reward) drm_RewardStoryBits();
}

// One hour on without a stroke; the end routine of the conversation strikes it.
static void RaiseHour()
{
    if (gTownState.clockHour < 6) gTownState.clockHour++;
}

// After the council the person sends the hero to the uncle, with all information to the
// fountain; otherwise the caller's own row goes on.
static bool GoUncleRule(const char* person)
{
    char key[CONVERSATION_KEY_SIZE];
    // The council is tested first because infos stays at 31 after it; the other way round, people
    // would keep sending the hero to the fountain. Each prefix passed in needs texts with both
    // endings.
    if (gTownState.councilSeen) {
        std::snprintf(key, sizeof key, "%s_GOUNCLE", person);
    } else if (gTownState.infos == TOWN_INFOS_DONE) {
        std::snprintf(key, sizeof key, "%s_GOBRUNNEN", person);
    } else {
        return false;
    }
    Say(key);
    return true;
}

// A guard: his night word, else the GOUNCLE rule, else his day word and a piece of information.
static void Guard(const char* nightKey, const char* person, const char* dayKey, u8 bit, bool reward)
{
    // A guard met at night gives no information, and by day the piece comes only with the day
    // word, not when GoUncleRule has spoken.
    if (gTownState.night)
        Say(nightKey);
    else if (!GoUncleRule(person)) {
        Say(dayKey);
        AddInfo(bit, reward);
    }
}

static void Guard1() { Guard("GUARD1_NIGHTTALK", "GUARD1", "!GUARD1_1TALK", 1, false); }
static void Guard2() { Guard("GUARD2_NIGHTTALK", "GUARD2", "GUARD2_1TALK", 2, true); }
static void Guard3() { Guard("GUARD3_1TALK", "GUARD3", "GUARD3_1TALK", 1, false); }

// A townsman who knows a piece of information until all are gathered.
static void Townsman(const char* person, const char* key, u8 bit)
{
    if (GoUncleRule(person)) return;
    Say(key);
    AddInfo(bit, true);
}

static void DannyFirstTalk()
{
    Say("!DANNY_1TALK");
    quest_Add("QUESTLOG_BALLON");
    AddInfo(4, true);
    gTownState.danny = 1;
}

// The errand bit is set when DANNY_QHHASBALLON ends, by step 6 of drm_ErrandDone. Without the
// balloon the first talk repeats at each visit; a hero who brings it to the first meeting hears
// both conversations.
static void Danny()
{
    TownState& s = gTownState;
    if (s.errands & 4) {
        Say(s.councilSeen ? "DANNY_AFTERASQ" : "DANNY_QUESTDONE");
    } else if (!Holds("Q_BALLON")) {
        DannyFirstTalk();
    } else {
        if (!s.danny) DannyFirstTalk();
        SayThen("DANNY_QHHASBALLON", drm_ErrandDone, 6);
    }
}

static void Listach() { Townsman("LISTACH", "LISTACH_1TALK", 2); }

// Shares errand bit 1 with Libarius, whose talk finishes it. Once the bit is set and the book is
// gone, SENGARN_QUESTDONE is said once, and sengarn = 1 leads to SENGARN_LASTTALK afterwards.
static void Sengarn()
{
    TownState& s = gTownState;
    if ((s.errands & 1) && s.sengarn == 1)
        Say("SENGARN_LASTTALK");
    else if (Holds("Q_DREAMERBOOK"))
        Say("SENGARN_QUESTRUNNING");
    else if (!(s.errands & 1))
        SayThen("SENGARN_1TALK", drm_AddQuestEntry, 7);
    else {
        Say("SENGARN_QUESTDONE");
        s.sengarn = 1;
    }
}

static void Klarisa() { Townsman("KLARISA", "KLARISA_1TALK", 4); }

static void LarisaFirstTalk()
{
    Say("LARISA_1TALK");
    quest_Add("QUESTLOG_STULLE");
    gTownState.larisa = 1;
}

static void Larisa()
{
    TownState& s = gTownState;
    if (s.errands & 16) {
        Say("LARISA_QUESTDONE");
    } else if (!Holds("Q_STULLE")) {
        LarisaFirstTalk();
    } else {
        if (!s.larisa) LarisaFirstTalk();
        SayThen("LARISA_QHBREAD", drm_ErrandDone, 2);
    }
}

static void Monk1() { Say(gTownState.night ? "MONK01_GOODBYE" : "MONK01_GAMEPLAY"); }
static void Monk2() { Say(gTownState.night ? "MONK02_GOODBYE" : "MONK02_GAMEPLAY"); }

// The end of !HERNT_1TALK sets hernt to 1, and Bachus deals in wine only at that value. The finish
// is written here at once, not in an end routine, and hernt = 2 keeps a second talk from paying
// again.
static void Hernt()
{
    TownState& s = gTownState;
    if (s.hernt == 2) {
        Say("HERNT_QUESTDONE");
    } else if (s.hernt == 1) {
        if (!Holds("Q_WINEBOTTLE")) {
            Say("HERNT_QHNOWINE");
            return;
        }
        Say("HERNT_QHHASWINE");
        s.hernt = 2;
        quest_AddDone("QUESTLOG_WINE");
        s.errands |= 32;
        drm_RewardStoryBits();
        drm_AdvanceClock(3);
    } else if (s.hernt == 0) {
        SayThen("!HERNT_1TALK", drm_ErrandDone, 5);
    }
}

// The fern handed over: the bell strikes when the thanks close.
static void SalikTakesTheFern()
{
    TownState& s = gTownState;
    Say("SALIK_QUESTDONE");
    quest_AddDone("QUESTLOG_FERN");
    s.salik = 2;
    s.errands |= 8;
    // Errand bit 8 is in place for this reward, while information bit 16 follows it and stays out.
    // RaiseHour moves the hour without a strike, because drm_RingClockFrom, passed along with
    // SALIK_QHGETFARN, does the striking.
    drm_RewardStoryBits();
    RaiseHour();
    s.infos |= 16;   // paid by the next reward
}

// A hero who already carries the fern goes through the whole errand in one talk, and salik goes
// from 0 straight to 2.
static void Salik()
{
    TownState& s = gTownState;
    const bool fern = Holds("Q_FARN");
    if (s.salik == 2) {
        Say("SALIK_QUESTDONE");
    } else if (s.salik == 1) {
        if (!fern) {
            Say("SALIK_QHGETNOFARN");
            return;
        }
        SayThen("SALIK_QHGETFARN", drm_RingClockFrom, 2);
        SalikTakesTheFern();
    } else if (s.salik == 0) {
        if (!fern) {
            Say("!SALIK_1TALK");
            if (!(s.errands & 8)) quest_Add("QUESTLOG_FERN");
            s.salik = 1;
            return;
        }
        SayThen("!SALIK_1TALK", drm_AddQuestEntry, 1);
        SayThen("SALIK_QHGETFARN", drm_RingClockFrom, 2);
        SalikTakesTheFern();
    }
}

static void Libarius()
{
    TownState& s = gTownState;
    if (s.errands & 1) {
        Say(s.councilSeen ? "LIBRARIUS_AFTERASQ" : "LIBRARIUS_QUESTDONE");
        return;
    }
    const bool book = Holds("Q_DREAMERBOOK");
    // With the book at a first meeting, libarius is 0 and both conversations are queued. Without
    // it the first talk repeats; on coming back with it, only the second is said, and its end sets
    // errand bit 1. Saris treats the rose the same way.
    if (!book || !s.libarius) {
        SayThen("LIBRARIUS_1TALK", drm_AddQuestEntry, 7);
        s.libarius = 1;
    }
    if (book) SayThen("LIBRARIUS_SNGRNBOOKS", drm_ErrandDone, 7);
}

static void Sandem()
{
    TownState& s = gTownState;
    if (s.councilSeen)
        Say("SANDEM_AFTERASQ");
    else if (s.infos == TOWN_INFOS_DONE)
        Say("SANDEM_GOBRUNNEN");
    else {
        Say("SANDEM_1TALK");
        AddInfo(1, true);
    }
}

static void Saris()
{
    TownState& s = gTownState;
    if (s.errands & 2) {
        Say("SARIS_QUESTDONE");
        return;
    }
    const bool rose = Holds("Q_ROSE");
    if (!rose || !s.saris) {
        SayThen("SARIS_1TALK", drm_AddQuestEntry, 3);
        s.saris = 1;
    }
    if (rose) SayThen("SARIS_QHHASROSE", drm_ErrandDone, 3);
}

static void SarisNight() { Say("SARIS_NIGHTTALK"); }

static void Mother()
{
    TownState& s = gTownState;
    if (!s.night) {
        if (s.firna == 0) {
            SayThen("!FIRNA_1TALK", drm_AddQuestEntry, 0);
            AddInfo(1, true);
        }
        // Asked after the bit above is added: if that was the last piece (30 | 1 = 31), the mother
        // names the fountain in the same talk. firna becomes 1 only afterwards, so a first meeting
        // does not run on into FIRNA_2TALK.
        if (!GoUncleRule("FIRNA") && s.firna == 1) Say("FIRNA_2TALK");
        s.firna = 1;
    } else if (s.motherRescued) {
        Say("FIRNA_QUESTDONE2");
    } else {
        if (s.firna < 2) {
            SayThen("!FIRNA_1TALK_NIGHT", drm_AddQuestEntry, 9);
            quest_AddDone("QUESTLOG_FINDMOTHER");
        }
        if (Holds("Q_TRANQUILIZER")) {
            // Set before the scene is queued, so a further talk takes the motherRescued branch and
            // cannot start the rescue twice.
            s.motherRescued = 1;
            quest_AddDone("QUESTLOG_TRANQ");
            SayThen("FIRNA_QHHASTRANQUILIZER", drm_NightRescueScene, 0);
        } else if (s.firna == 2) {
            Say("FIRNA_2TALK_NIGHT");
        }
        s.firna = 2;
    }
}

static void Oldman() { Townsman("OLDMAN", "OLDMAN_1TALK", 4); }

static void Linton()
{
    if (!GoUncleRule("LINTON")) Say("LINTON_1TALK");
}

static void Uncle()
{
    TownState& s = gTownState;
    if (s.night) {
        if (s.rissen < 3) {
            Say("RISSEN_GOMOTHER");
            quest_AddDone("QUESTLOG_COMPASS");
            s.rissen = 3;
        } else {
            Say("RISSEN_GOMOTHERSHORT");
        }
        return;
    }
    if (s.rissen == 0) {
        Say("RISSEN_1TALK");
        quest_AddDone("QUESTLOG_GOUNCLE");
        s.rissen = 1;
    }
    // Also reached right after the first greeting; the first true test wins. Bits 8, 2 and 1 of
    // infos are asked in that order, 4 and 16 not at all: with infos = 9, bit 8 is there and 2 is
    // missing, so RISSEN_I_SHACH is said. Only with all three does councilSeen choose between
    // cellar and fountain.
    if (Holds("Q_WINEBOTTLE"))
        Say("RISSEN_FINISHQUEST");
    else if (s.rissen >= 2)
        Say("RISSEN_QHHASNOCOMPASS");
    else if (!(s.infos & 8))
        Say("RISSEN_I_RACES");
    else if (!(s.infos & 2))
        Say("RISSEN_I_SHACH");
    else if (!(s.infos & 1))
        Say("RISSEN_I_QUAKE");
    else if (s.councilSeen) {
        SayThen("!RISSEN_GOCELLAR", drm_AddQuestEntry, 10);
        s.rissen = 2;
    } else {
        Say("RISSEN_GOBRUNNEN");
    }
}

static void Bachus()
{
    TownState& s = gTownState;
    if (s.bachus == 2) {
        Say("BACHUS_QUESTDONE");
    } else if (s.bachus == 0 || (s.bachus == 1 && s.hernt == 0)) {
        Say("BACHUS_1TALK");
        quest_AddDone("QUESTLOG_FINDKEY");
        if (s.bachus == 0) s.bachus = 1;
    }
    // Stands apart from the chain above, so a first meeting during the wine errand queues greeting
    // and offer together. Four coins are too few, five are enough, and bachus becomes 2 when that
    // conversation ends.
    if (s.hernt == 1 && s.bachus != 2) {
        if (inv_GetCount("GOLDCOIN") < 5)
            Say("BACHUS_QHGETNOWINE");
        else
            SayThen("BACHUS_QHGETWINE", drm_ErrandDone, 4);
    }
}

static void DrunkenFirstTalk()
{
    SayThen("!DRUNKEN_1TALK", drm_AddQuestEntry, 4);
    gTownState.drunken = 1;
}

// With drunken at 0 or 1, the two key cases cover every talk with the key in hand, so the door
// matters only without it: closed repeats the first talk, open gives the closing text.
static void Drunken()
{
    TownState& s = gTownState;
    const bool key = Holds("KEY_SILVER");
    if (key && s.drunken == 0) {
        DrunkenFirstTalk();
        Say("DRUNKEN_QHHASKEY");
    } else if (key && s.drunken == 1) {
        Say("DRUNKEN_QHHASKEY");
    } else if (!obj_IsDoorOpenByName("VINEGROWERDOOR1")) {
        DrunkenFirstTalk();
    } else {
        if (s.drunken == 0) DrunkenFirstTalk();
        Say("DRUNKEN_QUESTDONE");
    }
}

static void Encende()
{
    if (gTownState.errands & 16)
        Say("ENCEDE_QUESTDONE");
    else if (!Holds("Q_STULLE"))
        SayThen("ENCEDE_1TALK", drm_AddQuestEntry, 2);
    else
        Say("ENCEDE_QHHASBREAD");
}

static void Amour()
{
    if (gTownState.night)
        Say("AMOUR_NIGHTTALK");
    else
        Say(gTownState.councilSeen ? "AMOUR_AFTERASQ" : "AMOUR_1TALK");
}

static void Sabrina()
{
    if (gTownState.sabrina == 1)
        Say("SABRINA_QUESTDONE");
    else
        SayThen("SABRINA_1TALK", drm_ErrandDone, 1);
}

static void Vesneggs()
{
    TownState& s = gTownState;
    if (!s.night) {
        SayThen("!VESNEGGS_1TALK", drm_AddQuestEntry, 8);
        return;
    }
    // Checked before the switch, so the thanks come in the same talk once _RATS counts 0. It needs
    // vesneggs 1: even with the zone already empty, the first night talk still gives the errand.
    if (s.vesneggs == 1 && trg_CountObjectsInZone("_RATS", 0x802) == 0) s.vesneggs = 2;
    switch (s.vesneggs) {
    case 0:
        Say("VESNEGGS_TALKNIGHT");
        s.vesneggs = 1;
        break;
    case 1: Say("VESNEGGS_STILLRATS"); break;
    case 2:
        Say("VESNEGGS_QUESTDONE");
        quest_AddDone("QUESTLOG_RATS");
        s.vesneggs = 3;
        break;
    case 3: Say("VESNEGGS_LASTTALK"); break;
    default: break;
    }
}

static void Syrandoron()
{
    TownState& s = gTownState;
    if (s.syrandoron == 0) Say("SYRANDORON_1TALK");
    if (s.glacnore == 2 && s.syrandoron != 2) {
        Say("!SYRANDORON_QHHASINFO");
        s.syrandoron = 2;
    } else if (s.syrandoron == 2) {
        Say("SYRANDORON_QUESTDONE");
    } else if (s.syrandoron == 1) {
        Say("SYRANDORON_2TALK");
    }
    // Raised last, else the first talk would run on into SYRANDORON_2TALK. If Glacnore was already
    // paid, the value is 2 by now and stays.
    if (s.syrandoron == 0) s.syrandoron = 1;
}

static void Glacnore()
{
    TownState& s = gTownState;
    if (s.glacnore == 0) {
        Say("!GLACNORE_1TALK");
        AddInfo(2, true);
    }
    // glacnore is still 0 at a first meeting, so five coins bring the second text at once and
    // fewer bring none. The conversation's end sets the 2 that Syrandoron waits for.
    if (s.glacnore == 2)
        Say("GLACNORE_QUESTDONE");
    else if (inv_GetCount("GOLDCOIN") > 4)
        SayThen("GLACNORE_QHHASMONEY", drm_ErrandDone, 0);
    else if (s.glacnore == 1)
        Say("GLACNORE_QHHASNOMONEY");
    if (s.glacnore == 0) s.glacnore = 1;
}

static void Talissa() { Say("TALISSA_1TALK"); }

// Seven texts, one per hour; an hour pushed past the last keeps the last text.
static void Bellboy()
{
    TownState& s = gTownState;
    if (s.bellboy == 0) {
        Say("DT_BELLBOY1TALK");
        s.bellboy = 1;
    }
    if (s.night) {
        Say("DT_BELLBOYMIDNIGHT");
        return;
    }
    char key[CONVERSATION_KEY_SIZE];
    std::snprintf(key, sizeof key, "DT_BELLBOY%d", drm_ClockTextIndex() + 1);
    Say(key);
}

static void Lodgemaster()
{
    if (gTownState.night)
        Say("COUNCILOR_GOODBYE");
    else
        Say(gTownState.councilSeen ? "COUNCILOR_AFTERASQ" : "COUNCILOR_1TALK");
}

static void Ansgar() { Townsman("ANSGAR", "ANSGAR_1TALK", 4); }

// Names must match exactly. FIRNA and AMOUR have a day and a night name for one function, which
// reads night itself.
static const struct {
    const char* npc;
    void (*talk)();
} kTownTalks[] = {
    { "DREAMER_GUARD1", Guard1 },
    { "DREAMER_GUARD2", Guard2 },
    { "DREAMER_GUARD3", Guard3 },
    { "DREAMER_DANNY", Danny },
    { "DREAMER_LISTACH", Listach },
    { "DREAMER_SENGARN", Sengarn },
    { "DREAMER_KLARISA", Klarisa },
    { "DREAMER_LARISA", Larisa },
    { "DREAMER_MONK1", Monk1 },
    { "DREAMER_MONK2", Monk2 },
    { "DREAMER_HERNT", Hernt },
    { "DREAMER_SALIK", Salik },
    { "DREAMER_LIBARIUS", Libarius },
    { "DREAMER_SANDEM", Sandem },
    { "DREAMER_SARIS", Saris },
    { "DREAMER_SARIS_NIGHT", SarisNight },
    { "DREAMER_FIRNA", Mother },
    { "DREAMER_FIRNA_NIGHT", Mother },
    { "DREAMER_OLDMAN", Oldman },
    { "DREAMER_LINTON", Linton },
    { "DREAMER_RISSEN", Uncle },
    { "DREAMER_BACHUS", Bachus },
    { "DREAMER_DRUNKEN", Drunken },
    { "DREAMER_ENCENDE", Encende },
    { "DREAMER_AMOUR", Amour },
    { "DREAMER_AMOUR_NIGHT", Amour },
    { "DREAMER_SABRINA", Sabrina },
    { "DREAMER_VESNEGGS", Vesneggs },
    { "DREAMER_SYRANDORON", Syrandoron },
    { "DREAMER_GLACNORE", Glacnore },
    { "DREAMER_TALISSA", Talissa },
    { "DREAMER_BELLBOY", Bellboy },
    { "DREAMER_LODGEMASTER", Lodgemaster },
    { "DREAMER_ANSGAR", Ansgar },
};

void drm_HandleTalk(const char* npc)
{
    if (npc) {
        for (const auto& row : kTownTalks) {
            if (std::strcmp(npc, row.npc) != 0) continue;
            row.talk();
            break;
        }
    }
    // Follows the talk, which may just have added the last piece of information. A null npc still
    // gets this refresh.
    if (gMapNumber == 1) drm_SetMessengerZones();
}

void drm_AddQuestEntry(int step)
{
    // The step is the index, so the order is bound to the numbers callers pass: 7 must stay
    // QUESTLOG_BOOKS for Sengarn and Libarius. Steps outside 0..10 add nothing.
    static const char* const kEntries[] = {
        "QUESTLOG_GOUNCLE", "QUESTLOG_FERN",  "QUESTLOG_STULLE", "QUESTLOG_ROSE",  "QUESTLOG_FINDKEY", "QUESTLOG_WINE",
        "QUESTLOG_BALLON",  "QUESTLOG_BOOKS", "QUESTLOG_RATS",   "QUESTLOG_TRANQ", "QUESTLOG_COMPASS",
    };
    if (step < 0 || step >= int(sizeof kEntries / sizeof kEntries[0])) return;
    quest_Add(kEntries[step]);
}

// An errand finished: its entry done, its bit, the reward, and for most one hour on the clock.
static void FinishErrand(const char* quest, u8 bit, int bell)
{
    quest_AddDone(quest);
    gTownState.errands |= bit;
    drm_RewardStoryBits();
    drm_AdvanceClock(bell);
}

// Steps are numbered apart from drm_AddQuestEntry: 4 adds QUESTLOG_FINDKEY there but marks the
// wine sold here. Steps 2, 3, 6 and 7 finish an errand and move the clock; 0, 1, 4 and 5 only
// change story state or the quest log.
void drm_ErrandDone(int step)
{
    TownState& s = gTownState;
    // A follow-up box of the same conversation must not finish the errand twice.
    if (step >= 0 && step <= 6) scr_ClearConversationCallback();
    switch (step) {
    case 0: s.glacnore = 2; break;
    case 1:
        s.infos |= 8;
        s.sabrina = 1;
        drm_RewardStoryBits();
        break;
    case 2: FinishErrand("QUESTLOG_STULLE", 16, 0); break;
    case 3:
        s.saris = 1;
        FinishErrand("QUESTLOG_ROSE", 2, 0);
        break;
    case 4: s.bachus = 2; break;
    case 5:
        s.hernt = 1;
        quest_Add("QUESTLOG_WINE");
        break;
    case 6: FinishErrand("QUESTLOG_BALLON", 4, 0); break;
    case 7:
        obj_OpenByName("LIBRARYDOOR1");
        trg_MarkZoneDone("E_LIBRARYDOOR1");
        FinishErrand("QUESTLOG_BOOKS", 1, 1);
        break;
    default: break;
    }
}

int drm_ClockTextIndex() { return gTownState.clockHour < 6 ? gTownState.clockHour : 6; }

void drm_SetMessengerZones()
{
    // Needs all five bits: infos 15 keeps the zones done, 31 opens them until the council is seen.
    const bool wait = gTownState.infos == TOWN_INFOS_DONE && !gTownState.councilSeen;
    for (const char* zone : { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" }) {
        if (wait)
            trg_ResetZone(zone);
        else
            trg_MarkZoneDone(zone);
    }
}
