// regions/steamtown/talk.cpp — the steam town's conversations chosen from the story block and the
// items carried: the smith's ore and key, Baras and the cook's stew with their two scenes, the cat,
// the engineer's job, the merchant's shop, the townsfolk's first and later words.
#include <cstring>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "ui/items.h"
#include "ui/mapscreen.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

static const char* const HERO = nullptr;
static const char* const NO_PARTNER = "NONE";
static const char* const SMITH = "STEAMER_SMITH";
static const char* const TUMPO = "STEAMER_TUMPO";
static const char* const BARAS = "STEAMER_BARAS";

constexpr int MERCHANT_GOODS = 12;

static SteamTownState& State() { return gSteamTownState; }
static bool Story(u32 bit) { return (gSteamTownState.story & bit) != 0; }
static bool Night() { return gSteamTownState.townPhase == 1; }
static bool Holds(const char* item) { return inv_GetCount(item) > 0; }
static bool HoldsStew() { return Holds("Q_SUPPE_OK") || Holds("Q_SUPPE_VERSEUCHT"); }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static void SayThen(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Bonus() { hero_AddExperience(-1200, 0); }

// --- the end routines ---------------------------------------------------------------------------

void stm_SetSmithWorking(int) { npc_PlaySpecialAnim(SMITH, -2); }

void stm_GiveEngineerJob(int step)
{
    SteamTownState& s = State();
    if (step == 0) {
        s.engineerTalk = 1;
        map_RevealArea("AREATANKS");
        quest_Add("QUESTLOG_ENGINEER");
        SayThen("!ENGINEER_QHGETJOB", stm_GiveEngineerJob, 1);
    } else if (step == 1) {
        s.engineerTalk = 2;
    }
}

// Yes opens the shop half a second later, no only closes the question. A yes whose answer has a
// follow-up text comes twice: only the first opening finds the question still open.
void stm_OpenMerchant(int step)
{
    SteamTownState& s = State();
    if (step == 1) {
        After(stm_OpenMerchant, 2, 500);
    } else if (step == 2) {
        if (!Story(stf_MERCHANT_ASKED)) return;
        // The list comes back from a save: no more than its twelve goods are read, whatever became
        // of its end mark.
        inv_OpenTraderList(s.goods, MERCHANT_GOODS, "MERCHANT_TRADE");
        s.story &= ~stf_MERCHANT_ASKED;
    } else if (step == -1) {
        s.story &= ~stf_MERCHANT_ASKED;
    }
}

// --- the cook's stew ----------------------------------------------------------------------------

static const i32 kCookPlace[3] = { 66560, 0, 48128 };

static void PotSmoke(int size, int speed, int volume)
{
    if (GameObject* smoke = gSteamCookSmoke[0]) {
        smoke->visual.emitter->scaleBase = u16(size);
        smoke->visual.emitter->speedBase = i8(speed);
    }
    if (gSteamCookSound[0] && gSteamCookSound[0]->channel)
        snd_ModifyChannel(gSteamCookSound[0]->channel, -1, volume, -1);
}

static void PotSound() { snd_PlaySound(snd_FindSound("POT"), 4096, -1, -1, sndf_3D, kSteamCookPoints[0], nullptr); }

static bool HeroInTumposWay()
{
    if (!gHeroObject) return false;
    const i32 x = gHeroObject->pos[0], z = gHeroObject->pos[2];
    return z <= 46080 && x >= 63488 && x <= 67584;
}

void stm_RunTumpoStew(int step)
{
    static const i32 kStove[3] = { 66560, 0, 30720 }, kView[3] = { 67584, 0, 50176 };
    static const i32 kAside[3] = { 64512, 0, 45056 };
    const StepRoutine self = stm_RunTumpoStew;
    SteamTownState& s = State();
    // The first call of the question's end routine only opens the gate (see the talk).
    if (!Story(stf_STEW_ASKED)) {
        s.story |= stf_STEW_ASKED;
        return;
    }
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kCookPlace, 270, 50, 50);
        if (HeroInTumposWay()) {
            const int ms = cam_WalkObject(HERO, kAside, 120);
            After(self, 2, ms);
            After(self, 10, ms + 1800);
        } else {
            After(self, 10, 1800);
        }
        break;
    case 2: cam_TurnObject(HERO, 90); break;
    case 10:
        cam_ChaseObject(TUMPO);
        cam_TurnObject(TUMPO, 0);
        After(self, 11, 300);
        break;
    case 11: {
        scr_SetWalkFlag(TUMPO, 1);
        const int ms = cam_WalkObject(TUMPO, kStove, 140);
        After(self, 12, ms / 2);
        After(self, 15, ms);
        break;
    }
    case 12: After(self, 13, cam_WalkObject(HERO, kView, 120) + 300); break;
    case 13: cam_TurnObject(HERO, 0); break;
    case 15:
        cam_TurnObject(TUMPO, 90);
        After(self, 20, 1000);
        break;
    case 20:
        PotSmoke(150, 64, 70);
        PotSound();
        npc_BeginTalk(TUMPO, NO_PARTNER);
        SayThen("TUMPO_COOKS", self, 21);
        break;
    case 21:
        npc_EndTalk(TUMPO);
        cam_SetObjectYaw(TUMPO, 45);
        After(self, 22, 1000);
        break;
    case 22:
        cam_SetObjectYaw(TUMPO, 125);
        After(self, 23, 1000);
        break;
    case 23:
        cam_SetObjectYaw(TUMPO, 90);
        After(self, 24, 1500);
        break;
    case 24:
        npc_BeginTalk(TUMPO, NO_PARTNER);
        if (s.stewBeans == 1)
            SayThen("TUMPO_BADSTEW", self, 25);
        else
            SayThen("TUMPO_COOKSREADY", self, 50);
        break;
    case 25:
        npc_EndTalk(TUMPO);
        cam_TurnObject(TUMPO, 180);
        After(self, 26, 2500);
        break;
    case 26:
        cam_TurnObject(TUMPO, 90);
        After(self, 27, 1000);
        break;
    case 27:
        npc_BeginTalk(TUMPO, NO_PARTNER);
        SayThen("TUMPO_WHOCARES", self, 50);
        break;
    case 50:
        npc_EndTalk(TUMPO);
        PotSound();
        PotSmoke(100, 0, 30);
        cam_TurnObject(TUMPO, 180);
        After(self, 51, 500);
        break;
    case 51: After(self, 53, cam_WalkObject(TUMPO, kCookPlace, 140)); break;
    case 53:
        if (Holds("Q_SUPPE_LEER")) inv_RemoveItem("Q_SUPPE_LEER", 1);
        if (s.stewBeans == 1) {
            SayThen("TUMPO_BEANSINSTEW", self, 100);
            s.stewBeans = 2;
        } else {
            SayThen("TUMPO_BEANSNOTINSTEW", self, 100);
        }
        break;
    case 100:
        cam_MoveToHero(60, 60);
        cam_TurnObject(TUMPO, 270);
        After(self, 101, 3000);
        break;
    default:
        cam_EndCutScene();
        s.story &= ~stf_STEW_ASKED;
        break;
    }
}

// --- Baras and the poisoned stew ----------------------------------------------------------------

void stm_RunBarasStew(int step)
{
    static const i32 kCamera[3] = { 151552, 0, 81920 }, kHeroPlace[3] = { 157696, 0, 83968 };
    static const i32 kPath[9][3] = {
        { 153600, 0, 83968 }, { 150528, 0, 83968 }, { 154624, 0, 83968 }, { 152576, 0, 83968 }, { 152576, 0, 88064 },
        { 156672, 0, 88064 }, { 139264, 0, 88064 }, { 135168, 0, 88064 }, { 122880, 0, 88064 },
    };
    const StepRoutine self = stm_RunBarasStew;
    auto walk = [](int point, int speed) { return cam_WalkObject(BARAS, kPath[point], speed); };
    auto run = [](int point, int speed) { return cam_WalkObjectNoStop(BARAS, kPath[point], speed); };
    auto feelsBad = [self](const char* key, int next) {
        npc_BeginTalk(BARAS, nullptr);
        SayThen(key, self, next);
    };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        SayThen("BARAS_QHHASTHUNDERSTEW", self, 1);
        break;
    case 1:
        npc_EndTalk(BARAS);
        cam_MoveTo(kCamera, 0, 50, 50);
        if (gHeroObject && gHeroObject->pos[0] >= 151552 && gHeroObject->pos[2] >= 81920) {
            After(self, 2, 1000);
            After(self, 10, 3000);
        } else {
            After(self, 10, 1500);
        }
        break;
    case 2: After(self, 3, cam_WalkObject(HERO, kHeroPlace, 170)); break;
    case 3: cam_TurnObject(HERO, 270); break;
    case 10:
        cam_ChaseObject(BARAS);
        After(self, 11, run(0, 150));
        break;
    case 11: After(self, 12, walk(1, 150)); break;
    case 12: After(self, 13, walk(2, 150)); break;
    case 13: feelsBad("BARAS_FEELSBAD1", 14); break;
    case 14:
        npc_EndTalk(BARAS);
        After(self, 15, walk(3, 150));
        break;
    case 15: After(self, 16, walk(4, 200)); break;
    case 16: feelsBad("BARAS_FEELSBAD2", 17); break;
    case 17:
        npc_EndTalk(BARAS);
        After(self, 18, walk(5, 250));
        break;
    case 18: feelsBad("BARAS_FEELSBAD3", 19); break;
    case 19:
        npc_EndTalk(BARAS);
        After(self, 20, run(6, 250));
        break;
    case 20:
        cam_ChaseObject(HERO);
        After(self, 21, run(7, 300));
        break;
    case 21: After(self, 22, walk(8, 350)); break;
    case 22:
        scr_HideObjects(BARAS);
        Bonus();
        After(self, 23, 1500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the partners with errands ------------------------------------------------------------------

static void Baras()
{
    SteamTownState& s = State();
    quest_Add("QUESTLOG_BARAS");
    if (Holds("Q_SUPPE_VERSEUCHT")) {
        if (s.barasState == 0)
            SayThen("!BARAS_1TALK", stm_RunBarasStew, 0);
        else
            stm_RunBarasStew(0);
        s.barasState = 2;
    } else if (Holds("Q_SUPPE_OK")) {
        if (s.barasState == 0) Say("!BARAS_1TALK");
        Say("BARAS_QHHASSTEW");
        s.barasState = 1;
    } else {
        Say("!BARAS_1TALK");
        s.barasState = 1;
    }
}

static void SmithFirstTalk()
{
    SteamTownState& s = State();
    if (s.smithTalk != 0) return;
    Say("!SMITH_1TALK");
    s.smithTalk = 1;
}

// The ore brought once the father's door was tried: the smith goes to work and night falls.
static void SmithTakesOre()
{
    SteamTownState& s = State();
    SmithFirstTalk();
    if (s.smithTalk < 2) {
        Say("!SMITH_QHGETORE");
        s.smithTalk = 2;
    }
    SayThen("SMITH_QHHASORE", stm_SetSmithWorking, 1);
    s.smithTalk = 3;
    s.townPhase = 1;
    quest_AddDone("QUESTLOG_GETORE");
    map_RevealArea("GRAVEYARD");
    quest_Add("QUESTLOG_GRANNY");
}

static void SmithFirstDay()
{
    SteamTownState& s = State();
    if (Holds("Q_ERZ")) {
        if (s.fatherDoor != 0) {
            SmithTakesOre();
            return;
        }
        SmithFirstTalk();
        Say("SMITH_QHHASOREBUTNODOOR");
        map_RevealArea("DADS_HOUSE");
    } else if (s.fatherDoor == 0) {
        Say("!SMITH_1TALK");
        s.smithTalk = 1;
        map_RevealArea("DADS_HOUSE");
    } else {
        switch (s.smithTalk) {
        case 0:
        case 1:
            SmithFirstTalk();
            Say("!SMITH_QHGETORE");
            s.smithTalk = 2;
            quest_Add("QUESTLOG_GETORE");
            break;
        case 2: Say("SMITH_QHHASNOORE"); break;
        case 3: Say("SMITH_WAITFORKEY"); break;
        default: break;
        }
    }
}

static void Smith()
{
    SteamTownState& s = State();
    switch (s.townPhase) {
    case 0: SmithFirstDay(); break;
    case 1: Say("SMITH_WAITFORKEY"); break;
    case 2:
        if (Story(stf_EXPLOSION_RUN)) {
            Say("SMITH_GOTOPOWERPLANT");
            s.smithTalk = 5;
        } else if (s.smithTalk == 4) {
            Say("SMITH_DAY2TALK");
        } else {
            Say("SMITH_KEYREADY");
            s.smithTalk = 4;
            npc_ResetAnims(SMITH);
            Bonus();
            quest_AddDone("QUESTLOG_GETKEY");
        }
        break;
    default: break;
    }
}

// The cook asks again on every talk: the question's end routine runs his scene only on its second
// call, which a yes with its follow-up gives.
static void Tumpo()
{
    SteamTownState& s = State();
    if (s.barasState == 2) {
        Say("TUMPO_NOMORESELLING");
    } else if (!HoldsStew()) {
        s.story &= ~stf_STEW_ASKED;
        SayThen("TUMPO_1TALK", stm_RunTumpoStew, 0);
    } else {
        Say("TUMPO_QHSTILLHASSTEW");
    }
}

static void CatReturned()
{
    Say("RAAKE_QHHASKITTY");
    quest_AddDone("QUESTLOG_FINDCAT");
    State().catQuest = 2;
    scr_ShowObjects("KATJESCAT");
    Bonus();
}

static void Raake()
{
    SteamTownState& s = State();
    if (Holds("Q_KATZE") && s.catQuest == 1) {
        CatReturned();
    } else if (Holds("Q_KATZE")) {
        Say("!RAAKE_1TALK");
        quest_Add("QUESTLOG_FINDCAT");
        CatReturned();
    } else if (s.catQuest == 1) {
        Say("RAAKE_NOKITTY");
    } else if (s.catQuest == 2) {
        Say("RAAKE_QUESTDONE");
    } else {
        Say("!RAAKE_1TALK");
        quest_Add("QUESTLOG_FINDCAT");
        s.catQuest = 1;
    }
}

static void Merchant()
{
    SteamTownState& s = State();
    if (Story(stf_MERCHANT_ASKED)) return;   // his question is still open
    s.story |= stf_MERCHANT_ASKED;
    SayThen("MERCHANT_SHOPPING", stm_OpenMerchant, -1);   // a question: yes 1, no -1
}

static void Engineer()
{
    SteamTownState& s = State();
    switch (s.engineerTalk) {
    case 0: SayThen("!ENGINEER_1TALK", stm_GiveEngineerJob, 0); break;
    case 1: SayThen("!ENGINEER_QHGETJOB", stm_GiveEngineerJob, 1); break;
    case 2: {
        static const struct {
            u32 bit;
            const char* key;
        } kTasks[] = { { stf_LEAKS_CORKED, "ENGINEER_QHJOBLEAKS" },
                       { stf_VALVE_FITTED, "ENGINEER_QHJOBVALVE" },
                       { stf_ENGINE_OILED, "ENGINEER_QHJOBOIL" },
                       { stf_MAINWHEEL_OPEN, "ENGINEER_USEMAINWHEEL" } };
        for (const auto& t : kTasks)
            if (!Story(t.bit)) {
                Say(t.key);
                return;
            }
        Say("ENGINEER_QHDONEFOUNTAIN");
        s.engineerTalk = 3;
        break;
    }
    case 3: Say("ENGINEER_NOTALLTANKS"); break;
    default: break;
    }
}

// --- the townsfolk ------------------------------------------------------------------------------

// A partner with a first-talk byte: the first line (with its map area and quest), then the later
// line, at night the night line when there is one. The aside, when it answers, speaks instead.
struct SteamFolk {
    const char* name;
    int talk;   // index in talks
    const char* first;
    const char* area;
    const char* quest;
    const char* later;
    const char* night;
    bool (*aside)(u8& talked);
};

static bool NurseSeesBaras(u8&)
{
    if (State().barasState != 2) return false;
    Say("NURSE1_BARASINJURED");
    return true;
}

static bool NightWatchman(u8&)
{
    if (!Night()) return false;
    Say("STATISTM4_NIGHTTALK");
    return true;
}

static bool MinerBack(u8&)
{
    if (State().minerRescued != 1) return false;
    Say("STATISTW1_QUESTDONE");
    return true;
}

static bool ValveWoman(u8& talked)
{
    if (Story(stf_VALVE_FITTED)) {
        Say("STATISTW4_QUESTDONE");
        return true;
    }
    if (!talked) return false;
    Say("STATISTW4_2TALK");
    map_RevealArea("AREAENGINEER");
    return true;
}

static bool NandaAfterRescue(u8& talked)
{
    if (!Story(stf_RESCUE_BEGUN)) return false;
    if (!talked) Say("!NANDA_1TALK");
    talked = 1;
    Say("NANDA_QUESTDONE");
    return true;
}

static const SteamFolk kFolk[] = {
    { "STEAMER_SOLDIER1", 0, "!GUARD1_1TALKS", "INN", nullptr, "GUARD1_2TALK", "GUARD1_NIGHTTALKS", nullptr },
    { "STEAMER_SOLDIER2", 1, "!GUARD2_1TALKS", nullptr, nullptr, "GUARD2_2TALKS", "GUARD2_NIGHTTALKS", nullptr },
    { "STATISTM1", 2, "STATISTM1_1TALK", nullptr, nullptr, "STATISTM1_2TALK", nullptr, nullptr },
    { "STATISTM2", 3, "!STATISTM2_1TALK", nullptr, nullptr, "STATISTM2_2TALK", nullptr, nullptr },
    { "STATISTM3", 4, "!STATISTM3_1TALK", nullptr, nullptr, "STATISTM3_2TALK", nullptr, nullptr },
    { "STATISTM4", 5, "STATISTM4_1TALK", nullptr, "QUESTLOG_SCRAPYARD", "STATISTM4_2TALK", nullptr, NightWatchman },
    { "STATISTW1", 6, "!STATISTW1_1TALK", nullptr, "QUESTLOG_FREEMINER", "STATISTW1_2TALK", nullptr, MinerBack },
    { "STATISTW2", 7, "!STATISTW2_1TALK", "INN", nullptr, "STATISTW2_2TALK", nullptr, nullptr },
    { "STATISTW3", 8, "!STATISTW3_1TALK", "AREAENGINEER", "QUESTLOG_ENGINEER", "STATISTW3_2TALK", nullptr, nullptr },
    { "STATISTW4", 9, "!STATISTW4_1TALK", "AREAENGINEER", "QUESTLOG_SCRAPYARD", nullptr, nullptr, ValveWoman },
    { "STEAMER_INNGUEST2", 10, "!INNGUESTMAN_1TALK", nullptr, nullptr, "INNGUESTMAN_2TALK", nullptr, nullptr },
    { "STEAMER_NURSE1", 11, "!NURSE1_1TALK", nullptr, nullptr, "NURSE1_2TALK", nullptr, NurseSeesBaras },
    { "STEAMER_NURSE2", 12, "NURSE2_1TALK", nullptr, nullptr, "NURSE2_2TALK", nullptr, nullptr },
    { "STEAMER_VICTIM", 13, "!VICTIM_1TALK", nullptr, nullptr, "VICTIM_2TALK", nullptr, nullptr },
    { "STEAMER_MOSTIK", 14, "!MOSTIK_1TALK", "GRAVEYARD", nullptr, "MOSTIK_2TALK", nullptr, nullptr },
    { "RULOF", 15, "!RULOF_1TALK", nullptr, nullptr, "RULOF_2TALK", nullptr, nullptr },
    { "STEAMER_NANDA", 16, "!NANDA_1TALK", nullptr, "QUESTLOG_FREEMINER", "NANDA_2TALK", nullptr, NandaAfterRescue },
    { "STEAMER_GRIMHILDE", 17, "STEAMER_GRIMHILDE", nullptr, nullptr, "STEAMER_GRIMHILDE2TALK", nullptr, nullptr },
};

static void Greet(const SteamFolk& f)
{
    u8& talked = State().talks[f.talk];
    if (f.aside && f.aside(talked)) return;
    if (!talked) {
        Say(f.first);
        if (f.area) map_RevealArea(f.area);
        if (f.quest) quest_Add(f.quest);
        talked = 1;
    } else if (f.night && Night()) {
        Say(f.night);
    } else if (f.later) {
        Say(f.later);
    }
}

static void Jola()
{
    SteamTownState& s = State();
    if (s.jolaTalk == 1) {
        Say("JOLA_2TALK");
    } else {
        Say("!JOLA_1TALK");
        s.jolaTalk = 1;
    }
}

static void Sonta()
{
    SteamTownState& s = State();
    if (Story(stf_LEAKS_CORKED)) {
        Say("!SONTA_QUESTDONE");
    } else if (s.sontaTalk == 0) {
        Say("!SONTA_1TALK");
        quest_Add("QUESTLOG_CORK");
        s.sontaTalk = 1;
    } else if (s.sontaTalk == 1) {
        Say("SONTA_2TALK");
    }
}

static void Trespasser() { Say(Story(stf_EXPLOSION_RUN) ? "GUARD3_FREETALK" : "ASGUARD_STOP"); }
static void Worker1() { Say(State().minerRescued == 1 ? "WORKER1_QUESTDONE" : "WORKER1_1TALK"); }
static void Worker2() { Say(State().minerRescued == 1 ? "WORKER2_QUESTDONE" : "!WORKER2_1TALK"); }
static void InnGuestWoman() { Say(HoldsStew() ? "INNGUESTWOMAN_2TALK" : "INNGUESTWOMAN_1TALK"); }
static void Boy2() { Say(Story(stf_SWITCHMAN_SEEN) ? "BOY2_QUESTDONE" : "!BOY2_1TALK"); }
static void KittyMan() { Say(Holds("Q_KATZE") || State().catQuest == 2 ? "KITTYMAN_QUESTDONE" : "KITTYMAN_1TALK"); }
static void JunkGuard() { Say(State().trashyBeaten == 0 ? "!JUNKGUARD_KILLITRIGHT" : "JUNKGUARD_QUESTDONE"); }

static void Injured()
{
    stm_RunMineRescue(80);
    State().story |= stf_RESCUE_BEGUN;
}

static const struct {
    const char* name;
    void (*talk)();
} kPartners[] = {
    { "STEAMER_BARAS", Baras },
    { "STEAMER_SMITH", Smith },
    { "STEAMER_TUMPO", Tumpo },
    { "STEAMER_RAAKE", Raake },
    { "STEAMER_MERCHANT", Merchant },
    { "STEAMER_JOLA", Jola },
    { "STEAMER_SONTA", Sonta },
    { "STEAMER_BARAS2", [] { Say("BARAS2_INJURED"); } },
    { "STEAMER_SOLDIER3", Trespasser },
    { "STEAMER_SOLDIER4", [] { Say("STEAMER_SOLDIER_1TALK"); } },
    { "STEAMER_WORKER1", Worker1 },
    { "STEAMER_WORKER2", Worker2 },
    { "STEAMER_PRIEST", [] { Say("PRIEST_1TALK"); } },
    { "STEAMER_INNGUEST1", InnGuestWoman },
    { "STEAMER_BOY2", Boy2 },
    { "STEAMER_KITTYMAN", KittyMan },
    { "ST_ENGINEER", Engineer },
    { "STEAMER_INJURED", Injured },
    { "JUNKGUARD", JunkGuard },
};

void stm_HandleTalk(const char* name)
{
    if (!name) return;
    if (std::strcmp(name, "STEAMER_BOY1") == 0 || std::strcmp(name, "STEAMER_GIRL1") == 0) {
        stm_TalkToKids(name);
        return;
    }
    for (const SteamFolk& f : kFolk)
        if (std::strcmp(name, f.name) == 0) {
            Greet(f);
            return;
        }
    for (const auto& p : kPartners)
        if (std::strcmp(name, p.name) == 0) {
            p.talk();
            return;
        }
}
