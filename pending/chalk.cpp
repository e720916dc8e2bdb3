// Placeholders of the chalk module (not built yet): each does the least a caller needs.
#include "world/chalk.h"

int obj_PlaceChalkMark(const i32[3], int) { return 0; }
void obj_DrawChalkMarks() {}
void obj_PackChalkMarks(u32[CHALK_MARKS]) {}
void obj_UnpackChalkMarks(const u32[CHALK_MARKS]) {}
