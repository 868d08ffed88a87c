/*
 * Collects two flags and the layout preferences into a TLayoutModes and joins it with gArtist and
 * engraver settings to form the context of a layout.
 */
#include "commands/ProgramLayoutContext.h"
#include "commands/ProgramDrawState.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "app/TEngraverSettings.h"

TLayoutModes ProgramLayoutModes()
{
    TLayoutModes modes;
    modes.holdNoteValues = gFlags[kFlagHoldNoteValues] != 0;
    modes.keepStems = gFlags[kFlagKeepStems] != 0;
    modes.autoSpace = gPrefs.m_bAutoSpace != 0;
    modes.autoPlace = gPrefs.m_bAutoCollisions != 0;
    modes.autoWrap = gPrefs.m_bAutoWrap != 0;
    modes.findTuplets = gPrefs.m_bRecTuplets != 0;
    modes.markStaccato = gPrefs.m_bRecStaccato != 0;
    modes.markTenuto = gPrefs.m_bRecTenuto != 0;
    // Both percentages are narrowed to 16 bits, so the preferences must stay within 32767.
    modes.staccatoPct = (int16_t) gPrefs.m_recStaccatoValue;
    modes.tenutoPct = (int16_t) gPrefs.m_recTenutoValue;
    return modes;
}

// With neither a score given nor one shown, ShownEngraver supplies the preferences' settings.
TLayoutContext ProgramLayoutContext (CScore* score)
{
    // a system not in a score yet is measured in the shown score's settings
    return score != nullptr ? LayoutContextOf (score, gArtist, ProgramLayoutModes()) : LayoutContextOf (ShownEngraver(), gArtist, ProgramLayoutModes());
}
