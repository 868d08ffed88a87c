#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "score/CScoreItem.h"
#include "score/ScoreGlobals.h"

TDrawContext WithProgramState (TDrawContext dc)
{
    dc.playing = IsSeqRunning();
    dc.dragging = gFlags[kFlagDragging] != 0;
    dc.editMidi = gFlags[kFlagEditMidiData] != 0;
    dc.previewOpen = gFlags[kFlagPreview] != 0;
    dc.loopShown = gFlags[kFlagLoop] != 0;
    dc.exporting = gFlags[kFlagExporting] != 0;
    return dc;
}

TDrawContext PreviewDrawContext()
{
    TDrawContext dc;
    dc.artist = gArtist;
    dc.score = gScore;
    dc.staff = gStaff;
    dc.musicFont = gMusicFont;
    return dc;
}
