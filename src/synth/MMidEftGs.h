// A GS effect parameter set (reverb or chorus): values set by system exclusive and macros.
#pragma once
#include <cstdint>

class MMidEftGs
{
public:
    MMidEftGs (uint8_t defaultMacro, int32_t valueCount, const uint8_t (*macroTable)[8])
        : m_defaultMacro (defaultMacro), m_currentMacro (defaultMacro), m_count (valueCount), m_table (macroTable) {}
    virtual ~MMidEftGs() = default;

    // Loads column m of the macro table (m above 7 ignored); clears the changed flag.
    virtual void SetMacro (uint8_t m);

    uint8_t GetValue (int32_t i) const { return i >= 0 && i < m_count ? m_values[i] : 0; }

protected:
    void SetValue (int32_t i, uint8_t v);

    uint8_t m_defaultMacro;
    uint8_t m_currentMacro;
    int32_t m_changed = 0;
    int32_t m_count;
    const uint8_t (*m_table)[8]; // [value][macro]
    uint8_t m_values[7] = {};
};
