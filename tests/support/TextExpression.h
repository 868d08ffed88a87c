// An expression of words only (no playback), built in caller-owned room for a test to insert.
#pragma once
#include <cstdint>
#include "app/AppGlobals.h"
#include "items/CExpression.h"

// `room` must hold at least 128 bytes plus the text's UTF-8 length.
inline CExpression* BuildTextExpression (uint8_t* room, const juce::String& text, int vOffset)
{
    auto* expr = new (room) CExpression();
    expr->IBarItem (0, 0, 0);
    TExprPlayback pb;
    pb.Reset();
    expr->Init (0, pb);
    expr->m_font = TFontInfo { gDefaultTextFont.index, 14, 2, 0 };
    expr->Set (CExpression::kHasText, true);
    expr->SetLength (CExpression::kFixedLength + CExpression::TextArea ((int) text.getNumBytesAsUTF8()));
    expr->SetText (text);
    expr->m_vOffset = (int16_t) vOffset;
    return expr;
}
