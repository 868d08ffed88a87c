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
class CPrintDlg : public CDialog, private juce::ComponentListener
{
public:
    // The printers are listed in the print system's order, then "Save as PDF"; the default
    // printer, or PDF when there is none, is chosen first. Pages 1 to pageCount are preset.
    // The print system is asked for its printers only when the window shows them or the
    // chosen destination needs them (asking may wait for the print scheduler): a PDF chosen
    // by script never asks.
    CPrintDlg (CPrintSystem& system, int pageCount, bool landscape, int duplex);
    ~CPrintDlg() override;

    // Modal run titled "Print"; 1 Print (the button or Return), 0 Cancel (or Escape).
    int Run();
    bool IsPdf();
    juce::String GetPrinter();
    // The printers, asked for on the first call.
    const std::vector<CPrintSystem::TDestination>& GetDestinations();

    // The default destination until one is chosen: the default printer, else PDF.
    static constexpr int kDefaultDestination = -2;
    int m_destination = kDefaultDestination; // index into the printers; -1 (or past them) "Save as PDF"
    int m_copies = 1;
    int m_firstPage = 1;
    int m_lastPage = 1;
    bool m_landscape = false;
    int m_duplex = 1; // 1 one-sided, 2 long edge, 3 short edge

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void labelTextChanged (juce::Label* label) override;

private:
    void componentVisibilityChanged (juce::Component& component) override;

    CPrintSystem& m_system;
    std::vector<CPrintSystem::TDestination> m_destinations;
    bool m_asked = false;
    CLabel m_destLabel, m_copiesLabel, m_pagesLabel, m_toLabel, m_orientLabel, m_sidesLabel;
    CComboBox m_destCombo, m_orientCombo, m_sidesCombo;
    CNumeric m_copiesField, m_firstField, m_lastField;
};
