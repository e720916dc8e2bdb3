// world/motion.h — the motion and ground steps of one object in the manager's first pass.
#pragma once

struct GameObject;

// prevPos, knock-back, walking, spin and free vertical motion.
void obj_MotionStep(GameObject* obj);
// Ground and water heights, gravity and landing, footsteps, ripples and splashes.
void obj_GroundStep(GameObject* obj);
