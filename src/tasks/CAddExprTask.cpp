/*
 * Builds one expression at the cursor and inserts it into the cursor's measure. The command
 * decides whether the controller list or the key-switch list of the voice's instrument is
 * searched, and the parameter is the index into that list. The entry found supplies both the
 * switch and the printed name. If the lookup fails or the index is out of range, the expression is
 * still inserted, without either.
 */
#include "tasks/CAddExprTask.h"
#include "app/CommandIds.h"
#include <algorithm>
#include <cstring>
#include "app/CBuffer.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"
#include "items/CExpression.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "commands/CurrentRecords.h"

namespace
{

// Reads at most 64 bytes, so a name that fills its field without a terminating zero is not read
// past its end.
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

    // The expression is built in this stack buffer, which leaves room behind the class for the
    // text.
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
    // Library indexes above 1000 are looked up as 0; 1000 itself is kept.
    const int library = track->m_voices[v].libraryIndex > 1000 ? 0 : track->m_voices[v].libraryIndex;
    const juce::String voiceName = track->GetVoiceNameForLookup (v);
    const int16_t* key = track->m_soundIds[v];
    juce::String name;
    TControllerList controllers;
    TKeySwitchList switches;
    if (m_cmd == kCmdAddControllerExpression && gSoundMaps.GetControllers (device, library, voiceName.toRawUTF8(), key, &controllers, false, true))
    {
        if (m_param >= 0 && m_param < (int) controllers.entries.size())
        {
            const TControllerDef& e = controllers.entries[(size_t) m_param];
            // Stored one higher than the controller number: 7 becomes 8 and -1 becomes 0. The
            // value below is stored unshifted.
            expr->m_playback.ctrlNum = (uint8_t) std::clamp (e.cc + 1, 0, 128);
            expr->m_playback.ctrlValue = (uint8_t) std::clamp<int> (e.value, 0, 127);
            name = Name64 (reinterpret_cast<const uint8_t*> (e.name));
        }
    }
    else if (m_cmd == kCmdAddKeySwitchExpression && gSoundMaps.GetKeySwitches (device, library, voiceName.toRawUTF8(), key, &switches))
    {
        if (m_param >= 0 && m_param < (int) switches.entries.size())
        {
            const TKeySwitchEntry& e = switches.entries[(size_t) m_param];
            // Shifted by one like the controller number, so key 0 is stored as 1.
            expr->m_playback.ksPitch = (uint8_t) std::clamp (e.key + 1, 0, 128);
            name = Name64 (reinterpret_cast<const uint8_t*> (e.name));
        }
    }
    if (name.isNotEmpty())
    {
        expr->Set (CExpression::kHasText, true);
        // The record's length is extended by the text area before the text is written; the size is
        // counted in UTF-8 bytes, not characters.
        expr->SetLength (CExpression::kFixedLength + CExpression::TextArea ((int) name.getNumBytesAsUTF8()));
        expr->SetText (name);
    }
    if (tb->InsertItem (expr, false) == nullptr)
        throw kErrOutOfMemory;
    AddTrkBarRect (tb);
    SetChanged (true);
}
