// MIDI files opened through the score opener, with the options dialog answered in code.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include "MidiFileTestSupport.h"
#include "../formats/MusicXMLTestSupport.h"
#include "commands/CDocManager.h"
#include "dialogs/CImportDlg.h"
#include "dialogs/CProgressDlg.h"
#include "platform/CModalSeam.h"
#include "playback/TImportInfo.h"

class MidiImport : public MusicXMLFixture
{
protected:
    void SetUp() override
    {
        MusicXMLFixture::SetUp();
        // the document manager reads MIDI files and asks their options; its progress window is
        // answered here, with no window and no message loop
        m_fixtureHost = InstallDocumentHost (&gDocManager);
        CProgressDlg::SetSeam ([] (CProgressDlg&) {});
        m_script = std::make_unique<CScopedModalScript> ([this] (const TModalRequest& r) {
            TModalAnswer a;
            a.result = r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1; // the first button, the dialog's OK
            if (auto* dlg = dynamic_cast<CImportDlg*> (r.component))
            {
                ++m_dialogs;
                if (m_edit)
                    m_edit (dlg->m_info);
            }
            return a;
        });
    }
    void TearDown() override
    {
        m_script.reset();
        CProgressDlg::SetSeam ({});
        InstallDocumentHost (m_fixtureHost);
        MusicXMLFixture::TearDown();
    }
    std::unique_ptr<CScore> Import (const midi_test::Bytes& bytes, int* pErr)
    {
        const juce::File f = m_dir.getChildFile ("test.mid");
        f.replaceWithData (bytes.data(), bytes.size());
        return Open (f, pErr);
    }
    // (bar, clock, pitch, clocks) of every notated head of a track
    static std::vector<std::array<int, 4>> Heads (CScore& s, int track)
    {
        std::vector<std::array<int, 4>> out;
        for (const auto& r : Notes (s, track))
            out.push_back ({ r.measure, r.clock, r.pitch, r.clocks });
        return out;
    }

    std::unique_ptr<CScopedModalScript> m_script;
    CDocumentHost* m_fixtureHost = nullptr;
    std::function<void (TImportInfo&)> m_edit;
    int m_dialogs = 0;
};
