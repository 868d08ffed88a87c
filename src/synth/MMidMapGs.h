// A GS drum map: the program and bank shared by every rhythm part assigned to it, so a
// program change on one drum channel reaches all drum channels on the same map.
#pragma once
#include <cstdint>

class MMidModule;

class MMidMapGs
{
public:
    MMidMapGs (int32_t port, int32_t index, MMidModule* module) : m_port (port), m_index (index), m_module (module) {}
    virtual ~MMidMapGs() = default;
    MMidMapGs (const MMidMapGs&) = delete;
    MMidMapGs& operator= (const MMidMapGs&) = delete;

    virtual int32_t Reset(); // program 0, bank 0/0, tone map-0 number 2
    virtual void SetProgram (uint8_t v) { m_program = v; }
    void SetBankMsb (uint8_t v) { m_bankMsb = v; }
    void SetBankLsb (uint8_t v) { m_bankLsb = v; }
    void SetToneMap0 (uint8_t v) { m_toneMap0 = v; }

    int32_t GetPort() const { return m_port; }
    int32_t GetIndex() const { return m_index; }
    uint8_t GetProgram() const { return m_program; }
    uint8_t GetBankMsb() const { return m_bankMsb; }
    uint8_t GetBankLsb() const { return m_bankLsb; }
    uint8_t GetToneMap0() const { return m_toneMap0; }

protected:
    int32_t m_port;
    int32_t m_index;      // 0 or 1
    MMidModule* m_module; // not owned
    uint8_t m_program = 0, m_bankMsb = 0, m_bankLsb = 0, m_toneMap0 = 2;
};
