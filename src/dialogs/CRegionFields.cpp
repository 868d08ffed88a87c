#include "dialogs/CRegionFields.h"
#include "app/Helpers.h"
#include "controls/CPane.h"
#include "controls/CTheme.h"
#include "dialogs/CAddBarDlg.h"

void CRegionFields::Create (CPane* dialog, int x, int y, int first, int last, int numBars)
{
    m_numBars = numBars;
    const juce::Font font = CTheme::UIFont (15.0f);
    dialog->AddLabel (&m_measureLabel, { x, y, 60, 20 }, true, TRANS ("Measure"), 1, &font);
    dialog->AddNumeric (&m_from, dialog, { m_measureLabel.getRight() + 4, y, 44, 20 }, true, false);
    m_from.SetRangeAndValue (first, 1, numBars);
    dialog->AddLabel (&m_throughLabel, { m_from.getRight() + 4, y, 60, 20 }, true, TRANS ("through"), 1, &font);
    dialog->AddNumeric (&m_to, dialog, { m_throughLabel.getRight() + 4, y, 44, 20 }, true, false);
    m_to.SetRangeAndValue (last, 1, numBars);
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
    m_to.SetValue (m_numBars);
    return true;
}

bool CRegionFields::CheckOrder()
{
    const int from = m_from.GetValue();
    if (m_to.GetValue() >= from)
        return true;
    Beep();
    m_to.SetValue (from);
    return false;
}
