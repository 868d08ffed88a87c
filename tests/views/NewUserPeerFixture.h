#pragma once
#include "MainWindowPeerFixture.h"
#include "app/TPreferences.h"
#include "panels/tools/TToolState.h"

// A window test as a new user starts: the tool panel's first state and the first-start
// preferences (automatic rests, beams and spacing), with the border, large tools, auto-correct
// and typed-pitch step entry off. Both are put back afterwards.
class NewUserPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        m_savedTools = gToolState;
        ResetToolState();
        m_savedPrefs = gPrefs;
        TPreferences::SetDefaults (gPrefs);
        MainWindowPeerTest::SetUp();
        gPrefs.m_bShowBorder = 0;
        gPrefs.m_bLargeTools = 0;
        gPrefs.m_bAutoCorrect = 0;
        gPrefs.m_bStepEnterTypedPitch = 0;
    }
    void TearDown() override
    {
        gToolState = m_savedTools;
        MainWindowPeerTest::TearDown();
        gPrefs = m_savedPrefs;
    }

private:
    TToolState m_savedTools {};
    TPreferences m_savedPrefs {};
};
