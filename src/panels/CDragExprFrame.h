#pragma once
#include "controls/CPane.h"
#include "libraries/TExpressionDef.h"

// The component an expression button drag carries ("ExprDrop"): the dragged definition, drawn
// as its text at the score's zoom. One instance, gDragExprFrame, made with the expression page
// (after the framework started) and destroyed with it.
class CDragExprFrame : public CPane
{
public:
    static constexpr const char* kDescription = "ExprDrop";
    void paint (juce::Graphics& g) override;
    TExpressionDef m_expression;
};

extern CDragExprFrame* gDragExprFrame;
