/*
 * Builds the movie, time pane and transport, connects the transport to the other two and lays all
 * three out. The two Show methods call resized themselves, because a change of visibility alters
 * the movie's share while the view's own size stays the same.
 */
#include "views/CVideoView.h"
#include "views/TransportControl.h"

CVideoView* gVideoView = nullptr;

CVideoView::CVideoView()
{
    addAndMakeVisible (m_movie);
    addAndMakeVisible (m_timePane);
    m_transport = std::make_unique<TransportControl> (&m_timePane, &m_movie);
    addAndMakeVisible (*m_transport);
    setWantsKeyboardFocus (false);
}

CVideoView::~CVideoView()
{
    // The transport was given pointers to both panes, so it is destroyed while they still exist.
    m_transport.reset();
    if (gVideoView == this)
        gVideoView = nullptr;
}

bool CVideoView::AreControlsVisible() const { return m_transport->isVisible(); }

void CVideoView::ShowControls (bool show)
{
    m_transport->setVisible (show);
    m_controlsShown = show;
    resized();
}

void CVideoView::ShowTimePane (bool show)
{
    m_timePane.setVisible (show);
    resized();
}

void CVideoView::resized()
{
    const int w = getWidth(), h = getHeight();
    // Without controls the movie takes the whole area and the two bars keep their previous bounds.
    if (! m_controlsShown)
    {
        m_movie.setBounds (getLocalBounds());
        return;
    }
    m_timePane.setBounds (0, 0, w, kBarHeight);
    m_transport->setBounds (0, h - kBarHeight, w, kBarHeight);
    // At height 240 the movie gets 240 - 140 = 100 pixels with the time pane and 170 without it.
    if (m_timePane.isVisible())
        m_movie.setBounds (0, kBarHeight, w, h - 2 * kBarHeight);
    else
        m_movie.setBounds (0, 0, w, h - kBarHeight);
}
