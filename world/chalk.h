// world/chalk.h — chalk marks: 20 in a ring.
#pragma once

#include "foundation/types.h"

constexpr int CHALK_MARKS = 20;

int obj_PlaceChalkMark(const i32 pos[3], int heading);
void obj_DrawChalkMarks();
void obj_PackChalkMarks(u32 out[CHALK_MARKS]);
void obj_UnpackChalkMarks(const u32 in[CHALK_MARKS]);
