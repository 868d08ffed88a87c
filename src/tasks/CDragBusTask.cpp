#include "tasks/CDragBusTask.h"
#include <utility>
#include "audio/CAudioEngine.h"
#include "score/CScore.h"
#include "views/CBusComponent.h"
#include "views/CMixerView.h"

CDragBusTask::CDragBusTask (int kind, int index) : m_kind (kind), m_index (index), m_savedStrip (std::make_unique<CBusComponent>())
{
    Begin (gMainScore, TRANS ("Duplicate bus"));
    // the drop reroutes a target track: its record comes back with undo
    if (m_kind == 0)
        SaveTracks();
    m_savedBus.Reset();
    if (const TBus* bus = TargetBus())
        m_savedBus = *bus;
    if (const CBusComponent* strip = TargetStrip())
        strip->CopySettings (*m_savedStrip, false);
    if (gMainScore != nullptr)
        gMainScore->AddTask (this);
}

CDragBusTask::~CDragBusTask() = default;

TBus* CDragBusTask::TargetBus() const
{
    if (gAudioEngine == nullptr)
        return nullptr;
    return m_kind == 1 ? gAudioEngine->GetGroupBus (m_index) : gAudioEngine->GetTrackBus (m_index);
}

CBusComponent* CDragBusTask::TargetStrip() const
{
    if (gMixerView == nullptr)
        return nullptr;
    return m_kind == 1 ? gMixerView->FindGroupStrip (m_index) : gMixerView->FindTrackStrip (m_index);
}

void CDragBusTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (CBusComponent* strip = TargetStrip())
    {
        CBusComponent temp;
        strip->CopySettings (temp, false);
        m_savedStrip->CopySettings (*strip, false);
        temp.CopySettings (*m_savedStrip, false);
    }
    if (TBus* bus = TargetBus())
    {
        // the graph follows the record: off with the live chain (undone, the clones leave it
        // but stay made for a redo), on with the exchanged one
        bus->Disconnect();
        std::swap (*bus, m_savedBus);
        bus->Connect();
    }
    if (gMixerView != nullptr)
        gMixerView->RebuildStrips();
}
