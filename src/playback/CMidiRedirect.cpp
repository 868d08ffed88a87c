/*
 * Turns outgoing messages into track bytes through m_pWriter; the delta comes from the writer's
 * m_now, which must be set to the event's time before either method is called.
 */
#include "playback/CMidiRedirect.h"
#include "playback/CMidiFile.h"

bool CMidiRedirect::SendMessage (int, int, const juce::MidiMessage& message)
{
    if (m_pWriter == nullptr)
        return true;
    const uint8_t* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    if (size <= 0)
        return true;
    m_pWriter->WriteDelta();
    if (bytes[0] == 0xf0)
    {
        m_pWriter->WriteBytes (bytes, 1);
        // The length counts everything after F0, including a closing F7 if present.
        m_pWriter->WriteVarLen ((uint32_t) (size - 1));
        m_pWriter->WriteBytes (bytes + 1, (size_t) size - 1);
    }
    else
        m_pWriter->WriteBytes (bytes, (size_t) size);
    return true;
}

bool CMidiRedirect::SendKeySignature (int, int, int key)
{
    if (m_pWriter == nullptr || key < 0 || key > 14)
        return true;
    if (key == m_lastKey && m_pWriter->m_now == m_lastKeyTick)
        return true;
    m_lastKey = key;
    m_lastKeyTick = m_pWriter->m_now;
    // Keys 0 to 7 become 0 to -7 (flats), 8 to 14 become 1 to 7 (sharps): 3 gives -3, 10 gives 3.
    const int sf = key >= 8 ? key - 7 : -key;
    const uint8_t body[2] = { (uint8_t) (int8_t) sf, 0 };
    m_pWriter->WriteMeta (0x59, body, 2);
    return true;
}
