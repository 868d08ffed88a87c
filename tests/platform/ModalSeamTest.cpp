// Scripts answering the modal seam in tests: a scope puts back the script it replaced, also
// when scopes end out of order, so no later modal run goes unanswered.
#include <gtest/gtest.h>
#include <memory>
#include "platform/CModalSeam.h"

TEST (ModalSeamScripts, AnInnerScopePutsBackTheOuterScript)
{
    const auto answering = [] (int n) { return [n] (const TModalRequest&) { return TModalAnswer { n, {} }; }; };
    const auto ask = [] { return CModalSeam::Run ({}, [] { return TModalAnswer { -99, {} }; }).result; };
    ASSERT_FALSE (CModalSeam::IsScripted());
    {
        CScopedModalScript outer (answering (1));
        {
            CScopedModalScript inner (answering (2));
            EXPECT_EQ (ask(), 2);
        }
        EXPECT_EQ (ask(), 1) << "the fixture's script answers again";

        // a fixture replacing its script: the new one is made before the old one ends
        auto first = std::make_unique<CScopedModalScript> (answering (3));
        auto second = std::make_unique<CScopedModalScript> (answering (4));
        first.reset();
        EXPECT_EQ (ask(), 4);
        second.reset();
        EXPECT_EQ (ask(), 1);
    }
    EXPECT_FALSE (CModalSeam::IsScripted());
    EXPECT_EQ (ask(), -99);
}
