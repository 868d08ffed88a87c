#include "panels/tools/TToolState.h"
#include "commands/CDocManager.h"

TToolState gToolState {};
int32_t& gCursorMode = gToolState.gCursorMode;
int32_t& gToolPanelPage = gToolState.gToolPanelPage;
int32_t& gToolSet = gToolState.gToolSet;
int32_t& gTool = gToolState.gTool;
int32_t& gToolExtra = gToolState.gToolExtra;
int32_t& gInsertController = gToolState.gInsertController;
juce::String& gExtractionWord = gToolState.m_extractionWord;
int32_t& gExtractionKind = gToolState.m_extractionKind;
int32_t gStepSpelling = 0;
CNoteTools* gNoteTools = nullptr;

namespace
{
// Start values; the symbol font is the application's tool font until the dialog picks another.
const TToolState& ToolStateStart()
{
    static const TToolState start = [] {
        TToolState s {};
        s.m_noteValue = 3;
        s.gInsertController = -1;
        s.m_bStepTranspose = 1;
        s.m_articulation = 16;
        s.m_stepDurationPct = 90;
        s.m_stepVelocity = 80;
        s.m_chordTool = -1;
        s.m_stepPitch = 60;
        s.m_graphicValues[0] = s.m_graphicValues[1] = -1;
        s.m_stepDuration = 480;
        s.m_symbolFont = { -1, 18, 0, 0 };
        s.m_symbolChar = 0xE4A0;
        return s;
    }();
    return start;
}

// Static storage starts zeroed: the start values are in place before any start-up code runs.
const bool sToolStateStarted = [] {
    ResetToolState();
    return true;
}();
} // namespace

void ResetToolState() { gToolState = ToolStateStart(); }

void ClearEntryAccidental()
{
    gToolState.m_accidental = 0;
    gToolState.m_bCautionAcci = 0;
    gDocManager.TellEntryAccidentalCleared();
}
