#include "tasks/CAddExprTask.h"
#include <algorithm>
#include <cstring>
#include "app/CBuffer.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "audio/CSoundMaps.h"
#include "items/CExpression.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{

juce::String Name64 (const uint8_t* p) { return juce::String::fromUTF8 ((const char*) p, (int) strnlen ((const char*) p, 64)); }
} // namespace

void CAddExprTask::Execute()
{
    CScore* s = m_pScore;
    const TScoreCursor& c = m_cursor;
    CTrkBar* tb = s != nullptr ? s->GetTrkBar (c.m_track, c.m_bar) : nullptr;
    CTrack* track = s != nullptr ? s->GetTrack (c.m_track) : nullptr;
    if (tb == nullptr || track == nullptr)
        return;
    if (! SaveTrkBar (c.m_track, c.m_bar))
        throw kErrOutOfMemory;

    alignas (8) uint8_t block[1024] = {};
    auto* expr = new (block) CExpression();
    expr->IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    expr->SetStaff (c.m_staffRow);
    expr->SetSubType (2);
    expr->Set (CExpression::kPrintText, true);
    expr->m_font = gPrefs.m_fonts[kFontBarText];
    expr->m_font.size = 10;
    expr->SetOffsetClock (-30);
    expr->m_vOffset = -300;
    expr->SetLineType (3);
    expr->m_playback.bank = 0;
    expr->m_playback.prgChg = 0;

    const int v = std::clamp (c.m_voice, 0, 7);
    const int device = track->m_voices[0].deviceId;
    const int library = track->m_voices[v].libraryIndex > 1000 ? 0 : track->m_voices[v].libraryIndex;
    const juce::String voiceName = track->GetVoiceNameForLookup (v);
    const auto* key = reinterpret_cast<const uint8_t*> (track->m_soundIds[v]);
    CBuffer list;
    juce::String name;
    if (m_cmd == 13621 && gSoundMaps.GetControllers (device, library, voiceName.toRawUTF8(), key, list, false, true))
    {
        if (m_param >= 0 && (size_t) (m_param + 1) * CSoundMaps::kControllerEntry <= list.GetSize())
        {
            const auto* e = static_cast<const uint8_t*> (list.GetData()) + m_param * CSoundMaps::kControllerEntry;
            int16_t cc = 0, value = 0;
            std::memcpy (&cc, e + 64, 2);
            std::memcpy (&value, e + 66, 2);
            expr->m_playback.ctrlNum = (uint8_t) std::clamp (cc + 1, 0, 128);
            expr->m_playback.ctrlValue = (uint8_t) std::clamp<int> (value, 0, 127);
            name = Name64 (e);
        }
    }
    else if (m_cmd == 13622 && gSoundMaps.GetKeySwitches (device, library, voiceName.toRawUTF8(), key, list))
    {
        if (m_param >= 0 && (size_t) (m_param + 1) * CSoundMaps::kKeySwitchEntry <= list.GetSize())
        {
            const auto* e = static_cast<const uint8_t*> (list.GetData()) + m_param * CSoundMaps::kKeySwitchEntry;
            int16_t pitch = 0;
            std::memcpy (&pitch, e + 64, 2);
            expr->m_playback.ksPitch = (uint8_t) std::clamp (pitch + 1, 0, 128);
            name = Name64 (e);
        }
    }
    if (name.isNotEmpty())
    {
        expr->Set (CExpression::kHasText, true);
        expr->SetLength (CExpression::kFixedLength + CExpression::TextArea ((int) name.getNumBytesAsUTF8()));
        expr->SetText (name);
    }
    tb->LinkChain();
    if (tb->InsertItem (expr, false) == nullptr)
        throw kErrOutOfMemory;
    AddTrkBarRect (tb);
    SetChanged (true);
}
