#pragma once
#include "score/CBarItem.h"

#pragma pack(push, 2)

// A raw MIDI event in a track bar (codes 170-175: aftertouch, controller, patch change,
// channel pressure, pitch bend). Its two data bytes live in the slot field: low byte first.
class CData : public CBarItem
{
public:
    CData() { m_status = CONTROLLER_OBJ; m_length = 20; }
    explicit CData (TNoInit t) : CBarItem (t) {}

    void Draw (const TDrawContext& dc) override {}
    bool PtInItem (const TItemPlace&, TPoint, THitInfo&) override { return false; }
    int GetCtrlNum() const override { return GetData1(); }
    // Pitch bend: -8192..8191; controller: the second byte; other kinds: the first byte.
    int GetValue() const override;
    int GetCtrlValue() const override { return GetValue(); }
    void SetValue (int v) override;
    bool IsControllerNum (int n) const override { return m_status == CONTROLLER_OBJ && GetData1() == n; }

    int GetData1() const { return (uint16_t) m_slot & 0xff; }
    int GetData2() const { return ((uint16_t) m_slot >> 8) & 0xff; }
    void SetData1 (int v) { SetData (v, GetData2()); }
    void SetData (int d1, int d2) { m_slot = (int16_t) (uint16_t) ((d1 & 0xff) | ((d2 & 0xff) << 8)); }
};

#pragma pack(pop)

static_assert (sizeof (CData) == 20);
