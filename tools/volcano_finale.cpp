// tools/volcano_finale.cpp — the outer volcano's scenes in the sample data: Talis, the Old One and
// Arkan on map 6 where the arrival and the Old One's scene look at them, the shield's dome, Arkan and
// the finale's zone on map 8 clear of its walk, the scenes' sounds and lines, the Old One's jingle
// and the vision's movie.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/packet.h"
#include "tools/model_writer.h"
#include "tools/movie_writer.h"
#include "tools/volcano_writer.h"
#include "tools/wav_writer.h"

namespace {

// Map 6: the Old One a little way before the start view, Talis by her walk point, Arkan under the
// shield point; the walk-in zone on the way to Arkan, the talk zone at him.
constexpr i32 kOldOne[2] = { 119500, 178200 };
constexpr i32 kTalis[2] = { 121600, 183700 };
constexpr i32 kArkan6[2] = { 125931, 179998 };
constexpr i32 kArkanWalkIn[2] = { 121856, 179200 };
// Map 8: Arkan where the finale's camera looks for him; the finale's zone round the meeting point
// and the views, short of the leave point, so that the hero sent back leaves it and must walk in
// again.
constexpr i32 kArkan8[2] = { 216104, 50339 };
constexpr i32 kEndSequence[2] = { 222208, 57856 };
constexpr i32 kEndSequenceHalf = 4096;

constexpr int kDomeSegments = 8;
constexpr i16 kDomeRadius = 2048;

void MoveFigure(LevelDesc& level, const char* name, const i32 at[2])
{
    for (CreaturePlacement& c : level.creatures)
        if (!std::strncmp(reinterpret_cast<const char*>(c.priv), name, sizeof c.priv))
            c.pos[0] = at[0], c.pos[2] = at[1];
}

void MoveZone(LevelDesc& level, const char* name, const i32 at[2], i32 y, i32 half = 1024)
{
    for (TriggerZone& z : level.zones)
        if (!std::strncmp(z.name, name, sizeof z.name)) z = rgnw_Zone(name, at[0], y, at[1], half);
}

}   // namespace

void vlcw_AddFinaleScenes(LevelDesc& level, const VolcanoMapInfo& m)
{
    const i32 y = m.base * 512;
    if (m.map == 6) {
        MoveFigure(level, "OLDONE", kOldOne);
        MoveFigure(level, "TALIS", kTalis);
        MoveFigure(level, "ARCAN", kArkan6);
        MoveZone(level, "WD_ARCAN", kArkanWalkIn, y);
        MoveZone(level, "E_ARCANTALK", kArkan6, y);
    }
    if (m.map == 8) {
        CreaturePlacement arkan = levw_Creature("ARCAN", "STAND", kArkan8[0], y, kArkan8[1], 0);
        std::snprintf(reinterpret_cast<char*>(arkan.priv), sizeof arkan.priv, "%s", "ARCAN");
        level.creatures.push_back(arkan);
        MoveZone(level, "W_ENDSEQ", kEndSequence, y, kEndSequenceHalf);
    }
}

// The shield's dome "EXPLOWAVE": a translucent half ball of eight segments and three bands, faced
// outward; the shield draws it with its own sprite.
void vlcw_AddFinaleModels(LevelDesc& level)
{
    const u16 texture = 0;
    i16 ring[4][kDomeSegments][3];
    for (int band = 0; band < 4; band++)
        for (int s = 0; s < kDomeSegments; s++) {
            const double up = band * M_PI / 6, round = s * 2 * M_PI / kDomeSegments;
            ring[band][s][0] = i16(std::lround(kDomeRadius * std::cos(up) * std::sin(round)));
            ring[band][s][1] = i16(std::lround(kDomeRadius * std::sin(up)));
            ring[band][s][2] = i16(std::lround(kDomeRadius * std::cos(up) * std::cos(round)));
        }
    std::vector<MeshFaceDesc> faces;
    for (int band = 0; band < 3; band++)
        for (int s = 0; s < kDomeSegments; s++) {
            const int n = (s + 1) % kDomeSegments;
            const i16* corners[4] = { ring[band][n], ring[band][s], ring[band + 1][n], ring[band + 1][s] };
            MeshFaceDesc f;
            f.n = 4;
            f.code = 0x3C | prm_SEMI;   // the shield shows what it covers
            f.faceFlags = 1;
            for (int k = 0; k < 4; k++) {
                for (int a = 0; a < 3; a++) f.v[k][a] = corners[k][a];
                f.uv[k][0] = u8(k & 1 ? 255 : 0), f.uv[k][1] = u8(k & 2 ? 255 : 0);
                f.light[k] = 160;
            }
            f.texture = texture;
            f.shades = 0x8888;
            faces.push_back(f);
        }
    const i16 lo[3] = { -kDomeRadius, 0, -kDomeRadius }, hi[3] = { kDomeRadius, kDomeRadius, kDomeRadius };
    level.rigidModels.push_back(mdw_RigidModel(lo, hi, kDomeRadius, 0, faces));
    level.modelNames.push_back("EXPLOWAVE");
}

// The Old One's flash and his cast; the burn, the power-up and the shield's loop are the region's.
void vlcw_AddFinaleSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("FLASH", sndw_Noise(r, 600, 11000, 1181), r));
    out.push_back(sndw_Sound("CAST", sndw_Tone(r, 180, 1200, 8000), r));
}

void vlcw_AddFinaleTexts(DlgEntries& texts)
{
    const DlgEntries lines = {
        { "ASARRIVE_TALIS1TALK", u"You came! I knew you would find us." },
        { "ASARRIVE_QH1TALK", u"Talis! Are you hurt?" },
        { "ASARRIVE_KHAN1TALK", u"She is safe with me, stranger. I am Arkan." },
        { "ASARRIVE_TALIS2TALK", u"Arkan freed me from the ice." },
        { "!ASARRIVE_KHAN2TALK", u"The Old One seeks her. We must not stay here long." },
        { "ASARRIVE_TALIS3TALK", u"Speak with Arkan. He knows the way to the ruins." },
        { "!ASARRIVE_QH2TALK", u"Then let us hear it." },
        { "ASARRIVE_TALIS4TALK", u"I will wait here." },
        { "ASNAPP_TALIS1TALK", u"What is that light?" },
        { "ASNAPP_KHAN1TALK", u"He is here. Stay behind me!" },
        { "ASNAPP_OLD1TALK", u"At last. The girl comes with me." },
        { "!ASNAPP_KHAN2TALK", u"You will not have her!" },
        { "ASNAPP_OLD2TALK", u"Who would stop me? You?" },
        { "ASNAPP_TALIS2TALK", u"Help me!" },
        { "!ASNAPP_OLD3TALK", u"Come to me, child." },
        { "!ASNAPP_KHANLASTTALK", u"He took her. Find the way to the ruins, and we shall follow him." },
        { "!ODRICK_POSTVISION", u"The ruins... that is where he is taking her." },
        { "!ASFINAL_QH1TALK", u"Arkan! I found the guardian's hall." },
        { "!ASFINAL_KHAN1TALK", u"Then you know what lies ahead." },
        { "!ASFINAL_QH2TALK", u"The way to the ruins." },
        { "!ASFINAL_KHAN2TALK", u"Only the stardust opens it." },
        { "!ASFINAL_QH3TALK", u"What must I do?" },
        { "ASFINAL_KHAN3TALK", u"Bring me what the guardian keeps." },
        { "!ASFINAL_KHAN_GETLOC", u"First learn where the ruins lie. Ask the guardian." },
        { "!ASFINAL_KHAN_GETDUST", u"The stardust. Without it I cannot open the way." },
        { "!ASFINAL_KHAN_DONE", u"The stardust! Now the way lies open." },
        { "!ASFINAL_QHLASTTALK", u"Hold on, Talis. I am coming." },
    };
    texts.insert(texts.end(), lines.begin(), lines.end());
}

std::string vlcw_FinaleMusicList()
{
    return "- the Old One comes forth on the outer volcano -\r\njoldone 101\r\n"
           "- the wyrm's fight in the dungeon -\r\nvolcano_fast 101\r\n";
}

std::vector<DataFile> vlcw_FinaleTracks()
{
    const u32 r = 11025;
    Bytes data;
    for (i16 v : sndw_Melody(r, { 147, 0, 139, 131, 0, 98 }, 400, 8000)) bw_U16(data, u16(v));
    Bytes fast;
    for (i16 v : sndw_Melody(r, { 110, 131, 110, 147, 110, 131, 165, 147 }, 200, 7000)) bw_U16(fast, u16(v));
    return { { "MUS/JOLDONE.WAV", wavw_BuildPcm(1, r, 16, data) },
             { "MUS/VOLCANO_FAST.WAV", wavw_BuildPcm(1, r, 16, fast) } };
}

std::vector<MovieDesc> vlcw_FinaleMovies()
{
    return {
        { .name = "VISION5", .width = 320, .height = 240, .frames = 15, .fps = 15, .sound = false, .colour = 0x103018 }
    };
}
