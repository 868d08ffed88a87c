#pragma once

// Mix-in of every control, pane and bar that draws with theme colours. It is told once
// when it registers and again whenever the theme is applied; it leaves the list itself
// when destroyed. Message thread only.
class CColorListener
{
public:
    virtual ~CColorListener();
    // Re-read the theme colours this object draws with and set them on itself.
    virtual void ThemeChanged() = 0;
};
