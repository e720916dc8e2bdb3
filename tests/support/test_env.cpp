// Every test program runs headless; a variable already set by the caller wins.
#include <cstdlib>

namespace {

struct HeadlessEnvironment {
    HeadlessEnvironment()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("QUILLHAVEN_HEADLESS", "1", 0);
        setenv("QH_SOURCE_DIR", QH_SOURCE_DIR, 0);
        setenv("QH_BINARY_DIR", QH_BINARY_DIR, 0);
    }
};

const HeadlessEnvironment gHeadlessEnvironment;

}   // namespace
