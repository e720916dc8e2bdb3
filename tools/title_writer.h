// tools/title_writer.h — the title screen's data: its texture set (the two title words, the logo and
// the fonts of the start menu and the credits) and the title level blob.
#pragma once

#include <vector>

#include "tools/archive_writer.h"
#include "tools/font_writer.h"

struct TplDesc;

// The title's two words are the sprites "QUILL" and "HAVEN".
constexpr const char* TTLW_SECOND_WORD = "HAVEN";

// The fonts "STARTMENU" (white) and "CREDITS" (white with a grey shadow): the printable ASCII
// characters as 16 x 16 cells of texture page `texture`, from rows 0 and 8 of the page; every other
// character maps to 255, a glyph no font holds.
std::vector<FontRecordDesc> ttlw_TitleFonts(int texture);
// Page 0: the sprites "QUILL", "HAVEN" and "LOGO", drawn larger with `high`; page 1: the glyphs of
// the two fonts. The tail: the sprites and the main font bank.
TplDesc ttlw_SampleTitleSet(bool high);
// LEV\GLOBAL.LEV: a small flat level read whole as the title's level blob.
Bytes ttlw_SampleGlobalLevel();
