// Recording fakes of the text box, speech, talk poses, highlights, camera and object verbs that the
// script library and the trigger zones call, and a test region that drives them.
#pragma once

#include <string>
#include <vector>

#include "foundation/types.h"
#include "world/script.h"

struct GameObject;
struct TextBox;

namespace fakes {

// Every call, one line each ("open CONVERSATION KEY", "speech KEY", "begin NPC", ...).
extern std::vector<std::string> gLog;
// The follow-up key the next dlg_StartFollowUp hands out ("" = none) and the boxes still free.
extern std::string gFollowUp;
extern int gFreeBoxes;
// The box openBox (0) or startFollowUp (1) hands out, for a test to mark it as asking.
TextBox* Box(int i);
// What findObject answers (null: nothing of that name).
extern GameObject* gFoundObject;
// The text findText answers for a key (its first character), so a test can see which key it was.
extern char16_t gText[2];

// Installs the fakes into gScriptCalls; Restore puts the game's calls back.
void Install();
void Restore();
// Lines logged since the last Take, then forgets them.
std::vector<std::string> Take();

// The test region: a record in slot 1 whose handlers and step routine log what they get.
extern std::vector<std::string> gRegionLog;
void InstallRegion();
void RemoveRegion();
void RegionSequence(int step);   // the step routine of the test region's scene

// The trigger zones' neighbours: doors, keys, items, patches, respawn points and stars. Their
// calls go to gLog too ("open DOOR", "drop NAME x,y,z", ...).
extern int gDoorOpen;                     // what isDoorOpen answers
extern const char* gLockKey;              // what lockKey answers
extern int gItemCount;                    // what itemCount answers
extern std::vector<std::string> gStars;   // the star searches ("x,y,z radius"), apart from gLog
extern GameObject* gStar;                 // what they answer
void InstallTrigger();
void RestoreTrigger();

}   // namespace fakes
