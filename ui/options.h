// ui/options.h — the options panel: volumes and gamma.
#pragma once

void opt_Init();
void opt_Update();
void opt_DrawRow(int row);
void opt_ApplyVolumes(int ignored);
void opt_ApplyGamma(int value);
