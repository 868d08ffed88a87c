#pragma once
#include "commands/CurrentRecords.h"
#include "support/PagePicture.h"

// OneTrackPageFixture with its score the one the page view shows, as the tasks that run on the
// shown score expect.
class ShownOneTrackPageFixture : public OneTrackPageFixture
{
protected:
    void SetUp() override
    {
        OneTrackPageFixture::SetUp();
        gActiveScore = gMainScore = s.get();
    }
    void TearDown() override
    {
        gActiveScore = gMainScore = nullptr;
        OneTrackPageFixture::TearDown();
    }
};
