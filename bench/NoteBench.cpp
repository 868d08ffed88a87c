#include <benchmark/benchmark.h>
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "items/CNote.h"
#include "score/ConstructItem.h"
#include <cstring>
#include "score/TRecordChain.h"

// Arranging a chord of n heads, every one with an accidental (sorting, seconds and the
// accidental columns), as every pitch or stem change of a note does.
static void BM_NoteRedoHeads (benchmark::State& state)
{
    const int n = (int) state.range (0);
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    auto* note = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, 0));
    TInsertRecord rec;
    rec.stemDir = 1;
    note->IBarItemAt (ChainOf (tb), rec);
    note = static_cast<CNote*> (tb.ResizeItem (note, 16 * (n - 1)));
    note->m_numParts = (uint8_t) n;
    for (int i = 0; i < n; ++i)
    {
        CHead* h = note->GetHead (i);
        std::memset ((void*) h, 0, sizeof (CHead));
        h->sPos = (int8_t) ((i * 5) % 23 - 11);
        h->SetAccidental (1 + i % 5);
        h->Set (CHead::kShowAcc, true);
    }
    for (auto _ : state)
    {
        note->SetStemUp (! note->StemIsUp());
        note->RedoHeads();
        benchmark::DoNotOptimize (note->GetHead (0)->accOffset);
    }
}
BENCHMARK (BM_NoteRedoHeads)->Arg (1)->Arg (4)->Arg (12)->Arg (64);

// A chord with marks written to its element and read back into a record.
static void BM_NoteXmlRoundTrip (benchmark::State& state)
{
    CTrkBar tb;
    tb.Init (nullptr, 0, 0);
    auto* note = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, 0));
    TInsertRecord rec;
    note->IBarItemAt (ChainOf (tb), rec);
    CRawHead* item = note;
    for (int type : { 16, 25, 0 })
    {
        TMark m {};
        item->InitMark (nullptr, &m, type, 0);
        item = item->AddMark (tb, &m);
    }
    alignas (8) static uint8_t scratch[kMaxXmlRecordSize];
    for (auto _ : state)
    {
        juce::XmlElement e ("Note");
        item->WriteXML (e);
        std::memset (scratch, 0, 512);
        auto* back = static_cast<CNote*> (ConstructItem (NOTE_OBJ, scratch));
        back->ReadXML (e);
        benchmark::DoNotOptimize (back->GetLength());
    }
}
BENCHMARK (BM_NoteXmlRoundTrip);
BENCHMARK_MAIN();
