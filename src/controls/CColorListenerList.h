#pragma once
#include <vector>

class CColorListener;

// The ordered list of colour listeners (no duplicates). The main view offers these three
// operations by forwarding to the one list, which exists for the whole run so that a
// control may register or leave at any time. Message thread only; no lock.
class CColorListenerList
{
public:
    static CColorListenerList& Get();

    // Appends the listener unless present, then calls its ThemeChanged in either case.
    void AddColorListener (CColorListener* listener);
    // Removes every occurrence; makes no call.
    void RemoveColorListener (CColorListener* listener);
    // Puts the popup-menu colours of gLookAndFeel in step with the theme (when it exists),
    // then calls ThemeChanged on every listener, first to last.
    void ApplyThemeColours();

    int GetCount() const { return (int) m_listeners.size(); }
    bool Contains (const CColorListener* listener) const;

private:
    std::vector<CColorListener*> m_listeners;
};
