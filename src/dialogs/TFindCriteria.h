#pragma once
#include "dialogs/TNoteCriteria.h"

// The search criteria of "Find Item" and "Data Filter": one record for the whole program,
// kept between runs and scores while it runs (not saved).
struct TFindCriteria : TNoteCriteria
{
    bool m_bDataFilter = false;
    bool m_bNote = false;
    bool m_bController = false;
    bool m_bControllerNumber = false;
    int16_t m_controllerNumber = 0;
    bool m_bControllerValue = false;
    int16_t m_controllerValueMin = 0;
    int16_t m_controllerValueMax = 0;
    bool m_bProgramChange = false;
    bool m_bProgramValue = false;
    int16_t m_program = 0;
    bool m_bPitchBend = false;
    bool m_bPitchBendValue = false;
    int16_t m_pitchBendMin = 0;
    int16_t m_pitchBendMax = 0;
    bool m_bTempo = false;
    bool m_bTempoAmount = false;
    int16_t m_tempoMin = 0; // hundredths of a beat per minute
    int16_t m_tempoMax = 0;
    bool m_bHairpin = false;
    bool m_bHairpinAmount = false;
    int16_t m_hairpinMin = 0;
    int16_t m_hairpinMax = 0;
    bool m_bDynamic = false;
    bool m_bDynamicAmount = false;
    int16_t m_dynamicMin = 0;
    int16_t m_dynamicMax = 0;
    bool m_bExpression = false;
    bool m_bExpressionType = false;
    int16_t m_expressionType = 0; // 1 tempo, 2 bank, 3 program, 4 controller, 5 voice, 6 key switch
};

extern TFindCriteria gFindCriteria;

// The music-font glyphs the eight articulation boxes of the find and note filters stand for.
extern const int gFilterArticulations[8];
