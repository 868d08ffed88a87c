#include "libraries/TFontStorage.h"
#include "app/AppGlobals.h"

namespace
{
constexpr int kFlagOldFontConversion = 31;
}

bool ConvertStoredFont (const CStdArray<TFontStorage>& table, TFontInfo& font)
{
    if (font.size == 0)
        font.size = gTextFont.size;

    const TFontStorage* entry = nullptr;
    for (int i = 0; i < table.GetCount(); ++i)
        if (table[i].id == font.index)
        {
            entry = &table[i];
            break;
        }
    if (entry == nullptr)
    {
        font.index = gTextFont.index;
        return false;
    }

    juce::String name = juce::String::fromUTF8 (entry->name, (int) strnlen (entry->name, sizeof (entry->name)));
    if (name == "Times")
        name = "Times New Roman";
    if (name == "Ferunel" || name == "Ferunel New")
    {
        font.index = gMusicFont.index;
        return true;
    }
    const int index = gFontNames.indexOf (name);
    if (index >= 0)
        font.index = (int16_t) index;
    else
        font.index = gFlags[kFlagOldFontConversion] != 0 ? (int16_t) -1 : gTextFont.index;
    return false;
}
