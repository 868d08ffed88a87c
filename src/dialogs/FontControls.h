#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/TFontInfo.h"

class CButton;
class CComboBox;
class CLabel;
class CNumeric;
class CPane;

// The font row of the item dialogs: "Font:" with a button naming the face, "Size:" (6-72
// points) and "Style:"; the pane listens to all three. x, y: the row's top left in the pane;
// the button is buttonWidth wide. Message thread.
struct TFontRow
{
    CLabel& fontLabel;
    CButton& button;
    CLabel& sizeLabel;
    CNumeric& size;
    CLabel& styleLabel;
    CComboBox& style;

    void Add (CPane& pane, int x, int y, int buttonWidth);
    // Shows a font: its face on the button, size and style.
    void Show (const TFontInfo& f);
};
