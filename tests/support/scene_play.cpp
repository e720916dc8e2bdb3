// tests/support/scene_play.cpp — playing scripted sequences out for the region tests.
#include "tests/support/scene_play.h"

#include <cstring>

#include "shell/gamestate.h"
#include "ui/questlog.h"
#include "world/script.h"
#include "world/timer.h"

// Lets a test inspect the delayed calls, the conversation ring and the quests, and run them
// through without a frame loop. Playing out empties the ring before each timer tick, since an
// answer's routine may book a call and a delayed call may queue a box.
const DelayedCall* tst_Booked(void (*routine)(int), int arg)
{
    for (const DelayedCall& c : gDelayedCalls)
        if (c.routine == routine && c.arg == arg) return &c;
    return nullptr;
}

std::vector<std::string> tst_QueuedKeys()
{
    std::vector<std::string> out;
    const ConversationRing& q = gConversationQueue;
    for (int i = 0; i < q.count; i++) out.push_back(q.entries[(q.read + i) % CONVERSATION_RING].key);
    return out;
}

std::vector<std::string> tst_Quests()
{
    std::vector<std::string> out;
    for (u32 i = 0; i < gGameState->questCount; i++) {
        const QuestEntry& e = gGameState->quests[i];
        // The length is capped at the field's size, so a name that fills it needs no terminator.
        out.push_back(std::string(e.name, strnlen(e.name, QUEST_NAME_SIZE)) + ((e.flags & 1) ? "+" : ""));
    }
    return out;
}

std::vector<std::string> tst_PlayOut(int frames)
{
    std::vector<std::string> said;
    ConversationRing& q = gConversationQueue;
    for (int f = 0; f < frames; f++) {
        while (q.count > 0) {
            // The entry is copied and taken off the ring before its routine runs, so the routine
            // may queue more.
            const ConversationEntry e = q.entries[q.read];
            q.read = (q.read + 1) % CONVERSATION_RING;
            q.count--;
            said.push_back(e.key);
            if (e.routine) e.routine(e.arg < 0 ? -e.arg : e.arg);   // a question takes its first answer
        }
        bool pending = false;
        for (const DelayedCall& c : gDelayedCalls) pending |= c.routine != nullptr;
        if (!pending) break;
        tim_Update();
    }
    return said;
}
