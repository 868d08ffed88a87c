#include "dialogs/CTooManyBeats.h"
#include "platform/CModalSeam.h"

bool AskTooManyBeats()
{
    const juce::String text = TRANS ("Inserting this note places too many beats") + "\n" + TRANS ("for this voice in the current measure.")
                              + "\n" + TRANS ("Do you wish to continue?");
    return CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Caution"), text, TRANS ("Yes"), TRANS ("No")) == 1;
}
