/*
 * Lays out a row of font button, size field and style list on a pane, and shows a font record in
 * it. Add must run before Show, since it fills the style list that Show selects from.
 */
#include "dialogs/FontControls.h"
#include <algorithm>
#include "controls/CButton.h"
#include "controls/CComboBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "controls/ComboFillers.h"

void TFontRow::Add (CPane& pane, int x, int y, int buttonWidth)
{
    pane.AddLabel (&fontLabel, { x, y, 40, 19 }, true, TRANS ("Font") + ":", 2);
    pane.AddButton (&button, &pane, { x + 44, y - 1, buttonWidth, 21 }, false, {});
    // The size and style parts start 4 pixels after the button; x = 8 and a width of 100 give 156.
    const int sx = x + 44 + buttonWidth + 4;
    pane.AddLabel (&sizeLabel, { sx, y, 40, 19 }, true, TRANS ("Size") + ":", 2);
    pane.AddNumeric (&size, &pane, { sx + 44, y, 40, 19 }, true, false);
    size.SetRange (6, 72);
    pane.AddLabel (&styleLabel, { sx + 90, y, 40, 19 }, true, TRANS ("Style") + ":", 2);
    pane.AddComboBox (&style, &pane, { sx + 134, y, 90, 20 }, true);
    FillFontStyleCombo (style);
}

void TFontRow::Show (const TFontInfo& f)
{
    button.setButtonText (GetFontName (gFontNames, f.index));
    size.SetValue (f.size);
    // Only the two lowest style bits choose the entry, so 6 selects index 2.
    style.setSelectedItemIndex (std::clamp<int> (f.style & 3, 0, 3), juce::dontSendNotification);
}
