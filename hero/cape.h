// hero/cape.h — the hero's cape and footstep dust.
#pragma once

void hero_UpdateCape();
void hero_DrawCape();
void hero_SpawnDust(int rate);   // 4096 = one mark at once
