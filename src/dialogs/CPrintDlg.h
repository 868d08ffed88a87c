#pragma once
#include <vector>
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "platform/CPrintSystem.h"

// The print dialog: a printer or "Save as PDF", copies, page range, orientation and two-sided
// printing. The member values are the dialog's state; the controls write them as they change,
// so a scripted run may set them directly. Message thread only.
class CPrintDlg : public CDialog
{
public:
    // Destinations are listed in the given order, then "Save as PDF"; the default printer, or
    // PDF when there is none, is chosen first. Pages 1 to pageCount are preset.
    CPrintDlg (std::vector<CPrintSystem::TDestination> destinations, int pageCount, bool landscape, int duplex);

    // Modal run titled "Print"; 1 Print (the button or Return), 0 Cancel (or Escape).
    int Run();
    bool IsPdf() const { return m_destination < 0 || m_destination >= (int) m_destinations.size(); }
    juce::String GetPrinter() const { return IsPdf() ? juce::String() : m_destinations[(size_t) m_destination].name; }

    std::vector<CPrintSystem::TDestination> m_destinations;
    int m_destination = -1; // index into m_destinations; any other value is "Save as PDF"
    int m_copies = 1;
    int m_firstPage = 1;
    int m_lastPage = 1;
    bool m_landscape = false;
    int m_duplex = 1; // 1 one-sided, 2 long edge, 3 short edge

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;

private:
    CLabel m_destLabel, m_copiesLabel, m_pagesLabel, m_toLabel, m_orientLabel, m_sidesLabel;
    CComboBox m_destCombo, m_orientCombo, m_sidesCombo;
    CNumeric m_copiesField, m_firstField, m_lastField;
};
