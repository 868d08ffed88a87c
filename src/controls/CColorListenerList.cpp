/*
 * Keeps the registered colour listeners and tells them to re-read their colours, once on joining
 * and again in list order when the theme is applied. The list holds plain pointers and owns none
 * of them, so a listener has to leave before it is gone.
 */
#include "controls/CColorListenerList.h"
#include <algorithm>
#include "controls/CColorListener.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"

CColorListenerList& CColorListenerList::Get()
{
    // Built at the first call, so registering does not depend on the order in which static objects
    // are set up.
    static CColorListenerList list;
    return list;
}

void CColorListenerList::AddColorListener (CColorListener* listener)
{
    if (listener == nullptr)
        return;
    if (! Contains (listener))
        m_listeners.push_back (listener);
    listener->ThemeChanged();
}

void CColorListenerList::RemoveColorListener (CColorListener* listener)
{
    m_listeners.erase (std::remove (m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool CColorListenerList::Contains (const CColorListener* listener) const
{
    return std::find (m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void CColorListenerList::ApplyThemeColours()
{
    if (gLookAndFeel != nullptr)
    {
        gLookAndFeel->setColour (0x1000700, juce::Colour (0x00FFFFFFu));
        gLookAndFeel->setColour (0x1000900, CTheme::Colour (3));
        gLookAndFeel->setColour (0x1000600, juce::Colour (0xFFFFFFFFu));
        gLookAndFeel->setColour (0x1000540, CTheme::Colour (3));
    }
    // A listener may leave the list while being told (it deletes a child); walk a copy
    // and skip those gone meanwhile.
    auto copy = m_listeners;
    // A listener that joins during the walk is not in the copy; AddColorListener has already told
    // it.
    for (auto* l : copy)
        if (Contains (l))
            l->ThemeChanged();
}
