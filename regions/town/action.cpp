// regions/town/action.cpp — the town's examine-and-use zones: doors and exits between its maps,
// the uncle's locked house, the back door, the clock, the library's books, the fern plant, the
// cellar doors and the four story shortcuts.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "regions/town/town.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// A zone name comes in at drm_HandleAction, is looked up in a table and runs one small handler,
// which travels, queues a text or changes the town's state. The handlers share gTownState: its
// night, errand, rescue and tutorial fields decide between the open way and the refusing text. The
// shortcut zones change nothing themselves; they queue a conversation that carries
// drm_ShortcutZone and a step number, and that function writes the same state the other handlers
// read.
constexpr int TOWN_REGION = 1;
constexpr int TOWN_SQUARE_BY_DAY = 1;
constexpr int TOWN_SQUARE_BY_NIGHT = 12;

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

// A house that opens by day only.
static void EnterByDay(int map, int entry, int yawDeg, const char* closedKey)
{
    // Night is read at the moment of use, so the same zone turns from a way in to a refusal as
    // soon as the flag is set.
    if (gTownState.night)
        Say(closedKey);
    else
        scr_TravelTo(TOWN_REGION, map, entry, yawDeg, 0);
}

// Back to the square: the night square once the compass was found.
static void ExitToSquare(int entry, int yawDeg)
{
    // The entry number goes unchanged to either map, so both squares must number their entries
    // alike.
    scr_TravelTo(TOWN_REGION, gTownState.night ? TOWN_SQUARE_BY_NIGHT : TOWN_SQUARE_BY_DAY, entry, yawDeg, 0);
}

static void QueueClockText()
{
    char key[CONVERSATION_KEY_SIZE];
    // The index counts from 0 and the text keys from 1: index 0 asks for DT_CLOCK1. snprintf cuts
    // a key too long for the buffer instead of writing past it.
    std::snprintf(key, sizeof key, "DT_CLOCK%d", drm_ClockTextIndex() + 1);
    Say(key);
}

static void LibraryEnter() { EnterByDay(9, 0, 270, "HOUSE_CLOSED"); }
static void SchoolEnter() { EnterByDay(6, 0, 180, "HOUSE_CLOSED"); }
static void MotherEnter() { EnterByDay(5, 1, 270, "NOTE_FIRNADOOR"); }
static void DannyEnter() { EnterByDay(13, 0, 270, "HOUSE_CLOSED"); }
static void House2Enter() { EnterByDay(3, 0, 270, "HOUSE_CLOSED"); }
static void VinegrowerEnter() { EnterByDay(7, 0, 0, "HOUSE_CLOSED"); }
static void House3Enter() { EnterByDay(4, 0, 270, "HOUSE_CLOSED"); }

static void UncleEnter()
{
    // The whole value is compared, so a partly filled set of errands keeps the door locked. Night
    // is not asked here, unlike at the houses that go through EnterByDay.
    if (gTownState.errands == TOWN_ERRANDS_DONE)
        scr_TravelTo(TOWN_REGION, 11, 0, 180, 0);
    else
        Say("NOTE_RISSENDOOR");
}

static void InnExit() { ExitToSquare(6, 180); }
static void House1Exit() { ExitToSquare(7, 270); }
static void CouncilExit() { ExitToSquare(2, 90); }
static void UncleExit() { ExitToSquare(4, 90); }

static void BackDoor()
{
    if (gTownState.motherRescued)
        scr_TravelTo(2, 8, 0, 180, 90);   // on to the steam town
    else
        Say("OPEN_BACKDOOR");
}

static void Clock()
{
    // At night the text is fixed, whatever the hour count says. Shortcut step 3 calls
    // QueueClockText directly and so passes by this test.
    if (gTownState.night)
        Say("DT_CLOCKMIDNIGHT");
    else
        QueueClockText();
}

static void BookLaw()
{
    Say("BOOK_LAW");
    // The bit is in place before the reward call, which takes no argument and so cannot be told
    // which book was read. Reading again sets the same bit and changes nothing in infos.
    gTownState.infos |= 16;
    drm_RewardStoryBits();
}

static void BookRaces()
{
    Say("BOOK_RACES");
    // A bit of its own, so the two books may be read in either order; both together add 24.
    gTownState.infos |= 8;
    drm_RewardStoryBits();
}

static void LibraryDoor()
{
    // Once the lowest errand bit is set, using the door here does nothing at all, not even a text.
    if (!(gTownState.errands & 1)) Say("NOTE_LIBRARYDOOR");
}

// The number handed over is the step for drm_ShortcutZone and runs one behind the zone's name:
// E_CHEAT1 gives step 0, E_CHEAT4 step 3.
static void Cheat1() { scr_QueueConversation("CHEAT1", drm_ShortcutZone, 0); }
static void Cheat2() { scr_QueueConversation("CHEAT2", drm_ShortcutZone, 1); }
static void Cheat3() { scr_QueueConversation("CHEAT3", drm_ShortcutZone, 2); }
static void Cheat4() { scr_QueueConversation("CHEAT4", drm_ShortcutZone, 3); }

static void TutorDoor3()
{
    // Only at tutorial value 0 does the door open by hand, and its zone is then marked done. The
    // boss's removal opens the same door by the same two calls.
    if (gTownState.combatTutorial == 0) {
        obj_OpenByName("TUTORDOOR3");
        trg_MarkZoneDone("E_TUTORDOOR3");
    } else {
        Say("DOOR_OPENS_ELSEWHERE");
    }
}

static void TutorDoor4()
{
    // Value 1 alone gets the text; at 0 or above 1 the zone stays silent.
    if (gTownState.combatTutorial == 1) Say("DOOR_OPENS_ELSEWHERE");
}

static void ShadowFern()
{
    // One plant at a time: while one is carried, or once salik is 2, the zone only describes the
    // plant.
    if (inv_GetCount("Q_FARN") <= 0 && gTownState.salik != 2)
        inv_AddItem("Q_FARN", 1);
    else
        Say("PLANT_FARN");
}

// A new zone needs a row here to do anything. The names are distinct, so the order of the rows
// does not matter.
static const struct {
    const char* zone;
    void (*use)();
} kTownActions[] = {
    { "E_LIBRARYENTER", LibraryEnter },
    { "E_SCHOOLENTER", SchoolEnter },
    { "E_MOTHERENTER", MotherEnter },
    { "E_DANNYENTER", DannyEnter },
    { "E_HAUS2ENTER", House2Enter },
    { "E_VINEGROWERENTER", VinegrowerEnter },
    { "E_HAUS3ENTER", House3Enter },
    { "E_UNCLEENTER", UncleEnter },
    { "E_INNEXIT", InnExit },
    { "E_HAUS1EXIT", House1Exit },
    { "E_COUNCILEXIT", CouncilExit },
    { "E_UNCLEEXIT", UncleExit },
    { "E_BACKDOOR", BackDoor },
    { "E_CLOCK", Clock },
    { "E_BOOK_LAW", BookLaw },
    { "E_BOOK_RACES", BookRaces },
    { "E_LIBRARYDOOR1", LibraryDoor },
    { "E_CHEAT1", Cheat1 },
    { "E_CHEAT2", Cheat2 },
    { "E_CHEAT3", Cheat3 },
    { "E_CHEAT4", Cheat4 },
    { "E_TUTORDOOR3", TutorDoor3 },
    { "E_TUTORDOOR4", TutorDoor4 },
    { "E_SHADOWFERN", ShadowFern },
};

void drm_HandleAction(const char* zone)
{
    if (!zone) return;
    for (const auto& row : kTownActions) {
        // The match is exact and case-sensitive; a name without a row runs off the end of the loop
        // with nothing done.
        if (std::strcmp(zone, row.zone) != 0) continue;
        row.use();
        return;
    }
}

// Each step stands alone and does not include the earlier ones: step 2 sets night and the rescue
// but leaves errands and infos as they were. Numbers outside 0 to 3 are ignored.
void drm_ShortcutZone(int step)
{
    TownState& s = gTownState;
    switch (step) {
    case 0:
        s.errands |= TOWN_ERRANDS_DONE;
        s.infos |= TOWN_INFOS_DONE;
        for (const char* zone : { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" }) trg_ResetZone(zone);
        quest_AddDone("QUESTLOG_BARAS");
        break;
    case 1: s.infos |= TOWN_INFOS_DONE; break;
    case 2:
        s.night = 1;
        s.motherRescued = 1;
        break;
    case 3:
        // The callback is cleared before QueueClockText queues the next conversation, which
        // carries none of its own.
        scr_ClearConversationCallback();
        // The hour may pass the last clock text; the byte keeps counting, the texts and strokes stop.
        if (s.clockHour < 255) s.clockHour++;
        QueueClockText();
        drm_RingClockFrom(0);
        break;
    default: break;
    }
}
