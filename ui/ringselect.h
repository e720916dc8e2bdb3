// ui/ringselect.h — choosing a quick-slot ring entry in the menu, and its pixel dust.
#pragma once

#include "foundation/types.h"

struct GameObject;

void inv_StartPixelDust();
void inv_PixelDustBehaviour(GameObject* obj);

struct QuickSlotRing;

constexpr u32 SETTINGS_SELECTING = 0x80000000;   // in gSettingsWord while a ring is chosen from

// The action key over a ring field: 1 when the ring owns items and the selection started.
int inv_StartRingSelection(const char* ringName);
// Per frame from the menu update while a selection runs: turning, confirming, cancelling.
void inv_UpdateRingSelection();
// Where entry i of the ring being chosen from sits on the circle, in pixels.
void inv_RingEntryPos(int i, int* x, int* y);
