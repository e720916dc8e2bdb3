// tests/support/scripted_player.h — a player steered by code over a running game: each frame it
// writes the replay's next input word from where the hero stands and what the screen asks (walk
// towards a point, a named object or a zone of the loaded level, the action key to talk, examine,
// close text boxes or strike), then runs the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/types.h"

struct GameObject;

struct PlayerLog {
    std::vector<std::string> boxes;     // every conversation and hint key shown, in order
    std::vector<std::string> missing;   // those of them the text files lack
    std::vector<int> maps;              // every map entered: region x 100 + map
    std::vector<std::string> layout;    // what did not read cleanly on the screens it saw
    int frames = 0;
};

extern PlayerLog gPlayerLog;

// Takes the started replay over: it runs as long as a recording can, without screenshots, and
// notes every conversation opened. Call once after the game and its replay started.
void tst_PlayerBegin();
// One frame with these keys held; keys held the frame before and not now are released.
void tst_PlayerFrame(u32 held);
// Frames with nothing held until `done` holds (true) or `frames` ran out (false).
bool tst_PlayerWaitFor(const std::function<bool()>& done, int frames);
// Taps the action key while a conversation or a hint is open, and waits through cut-scenes, until
// play has gone on undisturbed for a moment or a box asks a question (true); false when neither
// came within `frames`. `watch`, when given, looks at the game after every frame.
bool tst_PlayerSettle(int frames, const std::function<void()>& watch = nullptr);
// Walks towards x, z until the hero is within `within` of it, the map changes or a box asks a
// question; conversations, hints and cut-scenes that the way brings up are seen through.
bool tst_PlayerWalkTo(i32 x, i32 z, i32 within, int frames);
// Walks up to the named object, faces it and presses the action key.
bool tst_PlayerTalkTo(const char* name, int frames);
// Walks into the middle of the named zone and presses the action key there.
bool tst_PlayerUseZone(const char* name, int frames);
// As tst_PlayerUseZone, but once there waits for `ready` before pressing the key (machinery that
// must stand just so when the key goes down); false when it did not come within `frames`.
bool tst_PlayerUseZoneWhen(const char* name, const std::function<bool()>& ready, int frames);
// Walks through the middle of the named zone.
bool tst_PlayerWalkInto(const char* name, int frames);
// Frames until the game has entered `map` of region `region` and play goes on there.
bool tst_PlayerWaitForMap(int region, int map, int frames);
// Answers the question a box asks (0 the first answer, 1 the second) once it is asked.
bool tst_PlayerAnswer(int answer, int frames);
// Strikes whatever `target` names, going up to it, until it names nothing or a box asks a question
// (true), or the frames ran out.
bool tst_PlayerStrike(const std::function<GameObject*()>& target, int frames);
// Takes up the bomb (the tool quick key), goes within a bomb's throw of the named object, faces
// it and throws, again until `done` holds (true) or the frames run out.
bool tst_PlayerBomb(const char* name, const std::function<bool()>& done, int frames);
// Chooses by the weapon quick key the weapon of that gear number (4 the warhammer, 6 the bow with
// its broad arrows); false when the ring has none such.
bool tst_PlayerWield(u8 weapon);
// Chooses by the tool quick key the tool of that gear number (1 the bomb); false when the ring has
// none such.
bool tst_PlayerTakeTool(u8 tool);
// Chooses by the spell quick key the spell of that gear number (1 the fireball, 2 the ice claw).
bool tst_PlayerTakeSpell(u8 spell);
// Takes up the bow and shoots at whatever `target` names from within a bow shot, facing it, until
// it names nothing or a box asks a question (true), or the frames ran out.
bool tst_PlayerShoot(const std::function<GameObject*()>& target, int frames);
// The walk keys that head the hero towards x, z as the camera stands, for a step taken by hand.
u32 tst_PlayerKeysTowards(i32 x, i32 z);
// Pushes the crate standing nearest x0, z0 along one axis onto x, z, a cell at a time: goes behind
// it, takes hold with the action key and pushes; true once it stands there and is let go.
bool tst_PlayerPushCrate(i32 x0, i32 z0, i32 x, i32 z, int frames);
// As tst_PlayerShoot, but from between `nearest` and `farthest` of the target: the hero backs away
// when nearer, closes in when farther.
bool tst_PlayerShootFrom(const std::function<GameObject*()>& target, i32 nearest, i32 farthest, int frames);
// In a trader's screen once it is open: over to the goods, the action key `buys` times on the first
// goods cell, then the menu key; true when play goes on afterwards.
bool tst_PlayerBuy(int buys, int frames);
// Turns the camera until a walk key points straight at x, z and faces it with that key; false
// when it could not be brought within two degrees.
bool tst_PlayerAim(i32 x, i32 z);
// Takes up the bow and shoots at the point x, z, which no arrow finds by itself (a target zone):
// goes within `reach` of it, turns the camera until a walk key points straight at it, faces it and
// shoots, again until `done` holds (true) or the frames run out.
bool tst_PlayerShootAt(i32 x, i32 z, i32 reach, const std::function<bool()>& done, int frames);
// As tst_PlayerShootAt, with the spell of that ring position (the spell quick key) cast at the point.
bool tst_PlayerCastAt(u8 spell, i32 x, i32 z, i32 reach, const std::function<bool()>& done, int frames);
// Uses an item of the pack from the in-game menu: opens it, goes into the grid, onto the cell that
// holds `item` and presses the action key; true when play goes on afterwards (the menu closed by
// the use, else by the menu key).
bool tst_PlayerUseItem(const char* item, int frames);
// Turns the camera until a walk key points straight at x, z (tst_PlayerAim) and jumps from where
// the hero stands, that key held in the air for as long as lands him there (no farther than a
// jump's reach), until he stands on the ground again (true) or the frames run out.
bool tst_PlayerJumpTo(i32 x, i32 z, int frames);
// The key of the conversation box that opened last, or "".
std::string tst_PlayerLastBox();
// Whether a conversation or hint with this key has been shown.
bool tst_PlayerSaw(const char* key);
