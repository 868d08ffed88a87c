#pragma once
#include <memory>
#include "audio/CAudioEngine.h"

// A fresh audio engine as gAudioEngine for the life of a test; the one before comes back after.
class CScopedAudioEngine
{
public:
    CScopedAudioEngine() : m_saved (gAudioEngine), m_engine (std::make_unique<CAudioEngine>()) { gAudioEngine = m_engine.get(); }
    ~CScopedAudioEngine()
    {
        m_engine.reset();
        gAudioEngine = m_saved;
    }
    CScopedAudioEngine (const CScopedAudioEngine&) = delete;
    CScopedAudioEngine& operator= (const CScopedAudioEngine&) = delete;

    CAudioEngine* operator->() const { return m_engine.get(); }
    CAudioEngine& operator*() const { return *m_engine; }

private:
    CAudioEngine* m_saved;
    std::unique_ptr<CAudioEngine> m_engine;
};
