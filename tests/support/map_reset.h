// tests/support/map_reset.h — forgets the terrain and level a test set up by hand.
#pragma once

// The terrain grid, its size, the level header and the cell detail tables: null and zero again.
void tst_ForgetMap();
