#pragma once

// The caution asked when an inserted note overfills its voice in the measure ("Caution",
// Yes and No). True for Yes. Runs through the modal seam; message thread only.
bool AskTooManyBeats();
