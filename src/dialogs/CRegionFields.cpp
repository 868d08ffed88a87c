/*
 * Adds a "Measure ... through ..." row with an end-of-score button to a host dialog, and converts
 * between bar indexes and the printed bar numbers shown to the user. HandleClick tells the host
 * whether a click belonged to the row, and CheckOrder whether the range runs forwards.
 */
#include "dialogs/CRegionFields.h"
#include "app/Helpers.h"
#include "controls/CPane.h"
#include "controls/CTheme.h"
#include "dialogs/CAddBarDlg.h"
#include "items/CBarNumber.h"
#include "score/CScore.h"

int CRegionFields::NumberOf (int index) const { return CBarNumber::GetPrintedNumber (m_pScore, index); }

int CRegionFields::IndexOf (int number) const { return CBarNumber::FindPrintedBar (m_pScore, number); }

void CRegionFields::Create (CPane* dialog, int x, int y, int first, int last, int numBars, CScore* score)
{
    m_numBars = numBars;
    // A score whose bar count differs from numBars is not used for numbering; the lookups then get
    // a null score.
    m_pScore = score != nullptr && score->GetNumBars() == numBars ? score : nullptr;
    // Printed numbers need not rise: if the first bar prints 5 and the last 3, the fields must
    // accept 3 to 5.
    const int lowest = std::min (NumberOf (0), NumberOf (numBars - 1)), highest = std::max (NumberOf (0), NumberOf (numBars - 1));
    const juce::Font font = CTheme::UIFont (15.0f);
    dialog->AddLabel (&m_measureLabel, { x, y, 60, 20 }, true, TRANS ("Measure"), 1, &font);
    // Each control is placed from the right edge of the one before it, so they must be created in
    // this order.
    dialog->AddNumeric (&m_from, dialog, { m_measureLabel.getRight() + 4, y, 44, 20 }, true, false);
    m_from.SetRangeAndValue (NumberOf (first), lowest, highest);
    dialog->AddLabel (&m_throughLabel, { m_from.getRight() + 4, y, 60, 20 }, true, TRANS ("through"), 1, &font);
    dialog->AddNumeric (&m_to, dialog, { m_throughLabel.getRight() + 4, y, 44, 20 }, true, false);
    m_to.SetRangeAndValue (NumberOf (last), lowest, highest);
    m_endBtn.Create ("EOS_png", dialog, dialog, 1, 0);
    if (! m_endBtn.m_image.isValid())
        m_endBtn.m_image = CAddBarDlg::MakeEndOfScoreImage();
    m_endBtn.setBounds (m_to.getRight() + 4, y - 2, 30, 24);
    m_endBtn.setTooltip (TRANS ("End of score"));
}

bool CRegionFields::HandleClick (juce::Button* button)
{
    if (button != &m_endBtn)
        return false;
    m_to.SetValue (NumberOf (m_numBars - 1));
    return true;
}

bool CRegionFields::CheckOrder()
{
    const int from = m_from.GetValue();
    if (Last() >= First())
        return true;
    Beep();
    // The end is pulled to the typed start, leaving a single bar: 12 through 8 becomes 12 through
    // 12. A range of one bar passes the test above.
    m_to.SetValue (from);
    return false;
}
