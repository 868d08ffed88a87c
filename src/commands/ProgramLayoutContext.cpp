#include "commands/ProgramLayoutContext.h"
#include "commands/ProgramDrawState.h"
#include "app/Flags.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "app/TEngraverSettings.h"

TLayoutModes ProgramLayoutModes()
{
    return { gFlags[kFlagHoldNoteValues] != 0, gFlags[kFlagKeepStems] != 0 };
}

TLayoutContext ProgramLayoutContext (CScore* score)
{
    // a system not in a score yet is measured in the shown score's settings
    return score != nullptr ? LayoutContextOf (score, gArtist, ProgramLayoutModes()) : LayoutContextOf (ShownEngraver(), gArtist, ProgramLayoutModes());
}
