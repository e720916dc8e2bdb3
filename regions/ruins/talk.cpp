// regions/ruins/talk.cpp — the ruins' talks: the four masters of the temple, each before and after
// his trial, and the anonymous keeper of the clock who sends the hero away once the seals are in.
#include <cstring>

#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/datafile.h"
#include "ui/questlog.h"
#include "world/script.h"
#include "world/trigger.h"

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

// A master's talk: the long introduction, the short line, the closing speech, the short line after.
struct MasterTalk {
    int map;
    const char* name;
    u8 RuinsState::*state;
    u32 passed;
    const char* intro;
    const char* shortBefore;
    const char* closing;
    const char* shortAfter;
};

static const MasterTalk kMasters[3] = {
    { 7, "CHEFMECHANIC1", &RuinsState::defenceMasterTalk, rsb_DEFENCE_TRIAL, "!ASDEF1_MASTER1TALK", "ASDEF1_SHORT1TALK",
      "ASDEF2_MASTER1TALK", "ASDEF2_SHORT2TALK" },
    { 5, "CHEFTOOLS1", &RuinsState::toolMasterTalk, rsb_TOOL_TRIAL, "!ASMYST1_MASTER1TALK", "ASMYST1_SHORT1TALK",
      "ASMYST2_MASTER1TALK", "ASMYST2_SHORT2TALK" },
    { 3, "CHEFMAGIC1", &RuinsState::magicMasterTalk, rsb_MAGIC_TRIAL, "!ASMAGIC1_MASTER1TALK", "ASMAGIC1_SHORT1TALK",
      "ASMAGIC2_MASTER1TALK", "ASMAGIC2_SHORT2TALK" },
};

static void TalkToMaster(const MasterTalk& m)
{
    u8& state = gRuinsState.*m.state;
    if (!(gRuinsState.story & m.passed)) {
        if (state == 0) {
            Say(m.intro);
            state = 1;
        } else {
            Say(m.shortBefore);
        }
        return;
    }
    if (state == 0) Say(m.intro);
    if (state < 2) {
        Say(m.closing);
        state = 2;
        return;
    }
    Say(m.shortAfter);
}

static void TalkToWeaponMaster()
{
    RuinsState& s = gRuinsState;
    if (!(s.story & rsb_WEAPON_TRIAL)) {
        rui_RunWeaponTrial(10);
        return;
    }
    if (s.weaponMasterTalk == 1) {
        Say("ASWEAPON2_MASTER1TALK");
        s.weaponMasterTalk = 2;
        return;
    }
    Say("ASWEAPON2_SHORT2TALK");
}

constexpr u32 ALL_SEALS = rsb_SEAL_SCROLL | rsb_SEAL_SHIELD | rsb_SEAL_GEAR | rsb_SEAL_SWORD;

static void TalkToKeeper()
{
    RuinsState& s = gRuinsState;
    if ((s.story & ALL_SEALS) == ALL_SEALS) {
        if (s.clockTalk == 0) {
            Say("!ASTEMPLE_CHEF1TALK");
            quest_AddDone("QUESTLOG_FINDCLOCK");
        }
        scr_QueueConversation("!ASTEMPLE_CHEFLASTTALK", rui_LeaveTemple, 0);
        return;
    }
    if (!(s.story & rsb_CLOCK_QUEST)) {
        s.story |= rsb_CLOCK_QUEST;
        quest_Add("QUESTLOG_REPAIRCLOCK");
    }
    if (s.clockTalk == 0) {
        Say("!ASTEMPLE_CHEF1TALK");
        s.clockTalk = 1;
        quest_AddDone("QUESTLOG_FINDCLOCK");
    } else if (s.clockTalk == 1) {
        Say("ASTEMPLE_SHORT1TALK");
    }
}

void rui_HandleTalk(const char* name)
{
    if (!name) return;
    for (const MasterTalk& m : kMasters)
        if (gMapNumber == m.map && std::strcmp(name, m.name) == 0) {
            // The magic trial's way out stays shut until its master has spoken: his first words open it.
            if (gMapNumber == 3 && gRuinsState.*m.state == 0) trg_ResetZone("W_8_2_3_180");
            TalkToMaster(m);
            return;
        }
    if (gMapNumber == 4 && std::strcmp(name, "CHEFWEAPON") == 0) TalkToWeaponMaster();
    if (gMapNumber == 2 && std::strcmp(name, "ANONYMOUS") == 0) TalkToKeeper();
}

void rui_LeaveTemple(int)
{
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + 2400);
    static const i32 kOut[3] = { 27648, 0, 111616 };
    gRuinsTeleport(kOut);
}
