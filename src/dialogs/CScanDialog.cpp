#include "dialogs/CScanDialog.h"

CScanDialog* gScanDialog = nullptr;

CScanDialog::CScanDialog (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& list, const juce::File& crashFile,
                          juce::PropertiesFile* settings)
    : CDialog ({})
{
    SetDialogSize (960, 440);
    CreateControls();
    HideCancelButton();
    m_list = std::make_unique<juce::PluginListComponent> (formats, list, crashFile, settings);
    AddChildInRect (m_list.get(), { 8, 10, 944, 384 });
    gScanDialog = this;
}

CScanDialog::~CScanDialog()
{
    if (gScanDialog == this)
        gScanDialog = nullptr;
}

void CScanDialog::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
}
