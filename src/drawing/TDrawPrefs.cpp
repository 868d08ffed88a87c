/*
 * Converts stored preferences into the value record a drawing pass carries, so preferences changed
 * later do not affect a record already made.
 */
#include "drawing/TDrawContext.h"
#include <algorithm>
#include "app/TPreferences.h"

TDrawPrefs DrawPrefsOf (const TPreferences& p)
{
    TDrawPrefs d;
    d.showSecondaryNames = p.m_bShowSecondaryNames != 0;
    d.showTrackVoiceNames = p.m_bShowTrackVoiceNames != 0;
    d.showTitleHolders = p.m_bShowTitleHolders != 0;
    d.showBreaks = p.m_bShowBreaks != 0;
    d.rawHeads = p.m_bRawHeads != 0;
    d.noRehearsalBox = p.m_bNoRehearsalBox != 0;
    d.hiliteColour = p.m_hiliteColorIndex;
    d.selectColour = p.m_selectColorIndex;
    // Copies as many entries as the preferences hold, so that array must not exceed the eight
    // places here.
    std::copy (std::begin (p.m_voiceColors), std::end (p.m_voiceColors), d.voiceColours);
    return d;
}
