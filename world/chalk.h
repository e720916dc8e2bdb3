// world/chalk.h — chalk marks: 20 in a ring.
#pragma once

#include "foundation/types.h"

struct Sprite;

constexpr int CHALK_MARKS = 20;
constexpr u32 CHALK_PACKED_EMPTY = 0xFFFFFFFF;

struct ChalkMark {
    u16 heading;         // 0..4095
    i32 pos[3];          // where it was made, y on the bare terrain; x < 0 = empty slot
    i32 corners[4][3];   // the quad around its centre, 1024 ahead
};

extern ChalkMark gChalkMarks[CHALK_MARKS];
extern int gChalkIndex;        // next slot of the ring
extern Sprite* gChalkSprite;   // "CHALKMARK"; null draws nothing

// Per-map reset: every slot empty, the ring at 0, the sprite looked up.
void obj_ResetChalkMarks();
int obj_PlaceChalkMark(const i32 pos[3], int heading);
void obj_DrawChalkMarks();
void obj_PackChalkMarks(u32 out[CHALK_MARKS]);
void obj_UnpackChalkMarks(const u32 in[CHALK_MARKS]);
