/*
 * Builds the print controls in the constructor and copies each change of them into the public
 * member values, which hold the result after the modal run. The printer list is loaded late:
 * showing the frame, or asking about a destination that may be a printer, leads to
 * GetDestinations, which fills the combo box and settles the default choice. Later calls return
 * the kept list.
 */
#include "dialogs/CPrintDlg.h"

// A pageCount below 1 is raised to 1 so that the page fields have a valid range, and a duplex
// outside 1 to 3 falls back to 1, one-sided.
CPrintDlg::CPrintDlg (CPrintSystem& system, int pageCount, bool landscape, int duplex)
    : CDialog (TRANS ("Print")), m_lastPage (std::max (1, pageCount)), m_landscape (landscape),
      m_duplex (duplex >= 1 && duplex <= 3 ? duplex : 1), m_system (system)
{
    // the fields on the left, Print and Cancel in the dialog's usual place on the right
    SetDialogSize (470, 200);
    CDialog::CreateControls();
    m_doneBtn.setButtonText (TRANS ("Print"));
    const int labelW = 110, x = 120;
    AddLabel (&m_destLabel, { 0, 10, labelW, 22 }, true, TRANS ("Printer:"), 2);
    AddComboBox (&m_destCombo, this, { x, 10, 230, 22 }, true);

    AddLabel (&m_copiesLabel, { 0, 42, labelW, 22 }, true, TRANS ("Copies:"), 2);
    AddNumeric (&m_copiesField, this, { x, 42, 60, 22 }, true, false);
    m_copiesField.SetRangeAndValue (1, 1, 999);

    AddLabel (&m_pagesLabel, { 0, 74, labelW, 22 }, true, TRANS ("Pages:"), 2);
    AddNumeric (&m_firstField, this, { x, 74, 60, 22 }, true, false);
    // m_lastPage still holds the page count here, so it serves as the upper limit of both page
    // fields; later it holds the last page chosen.
    m_firstField.SetRangeAndValue (1, 1, m_lastPage);
    AddLabel (&m_toLabel, { x + 60, 74, 30, 22 }, true, TRANS ("to"), 0);
    AddNumeric (&m_lastField, this, { x + 90, 74, 60, 22 }, true, false);
    m_lastField.SetRangeAndValue (m_lastPage, 1, m_lastPage);

    AddLabel (&m_orientLabel, { 0, 106, labelW, 22 }, true, TRANS ("Orientation:"), 2);
    AddComboBox (&m_orientCombo, this, { x, 106, 150, 22 }, true);
    m_orientCombo.addItem (TRANS ("Portrait"), 1);
    m_orientCombo.addItem (TRANS ("Landscape"), 2);
    m_orientCombo.setSelectedId (m_landscape ? 2 : 1, juce::dontSendNotification);

    AddLabel (&m_sidesLabel, { 0, 138, labelW, 22 }, true, TRANS ("Two-sided:"), 2);
    AddComboBox (&m_sidesCombo, this, { x, 138, 150, 22 }, true);
    m_sidesCombo.addItem (TRANS ("Off"), 1);
    m_sidesCombo.addItem (TRANS ("Long edge"), 2);
    m_sidesCombo.addItem (TRANS ("Short edge"), 3);
    m_sidesCombo.setSelectedId (m_duplex, juce::dontSendNotification);
    m_frame.addComponentListener (this);
}

// The frame keeps a plain pointer to its listener, so the dialog has to take itself off before it
// is gone.
CPrintDlg::~CPrintDlg() { m_frame.removeComponentListener (this); }

int CPrintDlg::Run() { return RunModal (TRANS ("Print")); }

const std::vector<CPrintSystem::TDestination>& CPrintDlg::GetDestinations()
{
    if (m_asked)
        return m_destinations;
    // Set before the query, so a call arriving while it runs does not start a second one, and an
    // empty answer is not asked for again.
    m_asked = true;
    m_destinations = m_system.GetDestinations();
    // Only an unsettled default is resolved; a destination set earlier is kept. With no printer
    // marked as default, -1 stays and means PDF.
    if (m_destination == kDefaultDestination)
    {
        m_destination = -1;
        for (size_t i = 0; i < m_destinations.size(); ++i)
            if (m_destinations[i].isDefault)
                m_destination = (int) i;
    }
    // Item ids start at 1 because a combo box uses 0 for no selection. Two printers get ids 1 and
    // 2, and the PDF entry gets 3.
    for (size_t i = 0; i < m_destinations.size(); ++i)
        m_destCombo.addItem (m_destinations[i].name, (int) i + 1);
    m_destCombo.addItem (TRANS ("Save as PDF"), (int) m_destinations.size() + 1);
    // IsPdf may call back into this method, which returns at once because m_asked is set. No
    // notification is sent, so comboBoxChanged does not rewrite m_destination.
    m_destCombo.setSelectedId (IsPdf() ? (int) m_destinations.size() + 1 : m_destination + 1, juce::dontSendNotification);
    return m_destinations;
}

bool CPrintDlg::IsPdf()
{
    // a PDF chosen outright needs no printer list
    if (m_destination != kDefaultDestination && m_destination < 0)
        return true;
    // This call may replace kDefaultDestination by a real choice, so m_destination must be read
    // after it.
    const auto& printers = GetDestinations();
    return m_destination < 0 || m_destination >= (int) printers.size();
}

// IsPdf runs first: when it returns false the list is loaded and the index lies inside it.
juce::String CPrintDlg::GetPrinter() { return IsPdf() ? juce::String() : m_destinations[(size_t) m_destination].name; }

void CPrintDlg::componentVisibilityChanged (juce::Component& component)
{
    if (&component == &m_frame && m_frame.isVisible())
        GetDestinations();
}

void CPrintDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // a field being typed in counts as it stands
        for (CNumeric* field : { &m_copiesField, &m_firstField, &m_lastField })
            field->hideEditor (false);
        // Comes after the fields are closed, so their last values can reach the members before the
        // run ends.
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void CPrintDlg::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    // With two printers, the PDF entry's id 3 gives 2, an index past the list, which IsPdf takes
    // as PDF; no selection gives -1, with the same meaning.
    if (box == &m_destCombo)
        m_destination = id - 1;
    else if (box == &m_orientCombo)
        m_landscape = id == 2;
    else if (box == &m_sidesCombo && id >= 1)
        m_duplex = id;
}

void CPrintDlg::labelTextChanged (juce::Label* label)
{
    if (label == &m_copiesField)
        m_copies = m_copiesField.GetValue();
    else if (label == &m_firstField)
        m_firstPage = m_firstField.GetValue();
    else if (label == &m_lastField)
        m_lastPage = m_lastField.GetValue();
}
