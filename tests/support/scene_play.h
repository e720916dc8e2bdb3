// tests/support/scene_play.h — plays a region's scripted sequences out without a frame loop: the
// delayed calls count down and every queued conversation box closes at once on its first answer.
#pragma once

#include <string>
#include <vector>

struct DelayedCall;

// The delayed call of routine with arg, or null.
const DelayedCall* tst_Booked(void (*routine)(int), int arg);
// The keys waiting in the conversation ring, oldest first.
std::vector<std::string> tst_QueuedKeys();
// The quest log's entries, each with "+" once done.
std::vector<std::string> tst_Quests();
// Runs the sequence until nothing is booked or queued (or the frames run out); the keys said, in order.
std::vector<std::string> tst_PlayOut(int frames = 20000);
