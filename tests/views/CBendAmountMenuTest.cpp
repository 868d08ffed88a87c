// The pop-up menu of a bend point's amount, opened by the page view.
#include <gtest/gtest.h>
#include "views/CBendAmountMenu.h"
#include <vector>
#include "../items/BendRoom.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/TInsertRecord.h"

TEST (Bend, AmountPopupSetsThePointHit)
{
    TBendRoom room;
    CBend* b = room.Make();
    gToolExtra = 2;
    b = b->IBarItemAt (TInsertRecord {});
    gToolExtra = 0;
    std::vector<int> ticked;
    CScopedModalScript script ([&ticked] (const TModalRequest& r) {
        TModalAnswer a;
        if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
        {
            for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                if (it.getItem().isTicked)
                    ticked.push_back (it.getItem().itemID);
            a.result = 5; // "Full"
        }
        return a;
    });
    const int chosen = ChooseBendAmount (*b, TPoint { 10, 10 }, 1);
    ASSERT_EQ (chosen, 4);
    b->SetPointAmount (1, chosen);
    EXPECT_EQ (b->GetBendPoint (0)->amount, 4);
    EXPECT_EQ (ticked, std::vector<int> { 1 }); // the point's amount 0 is item 1
    ticked.clear();
    EXPECT_EQ (ChooseBendAmount (*b, TPoint { 10, 10 }, 100), 4);
    EXPECT_EQ (ticked, std::vector<int> { 3 }); // the bend's own amount 2
    EXPECT_EQ (ChooseBendAmount (*b, TPoint { 10, 10 }, 0), -1); // the start has no amount
    EXPECT_EQ (CModalSeam::GetLog().size(), 2u);
}
