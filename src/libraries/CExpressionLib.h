#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "libraries/TExpressionDef.h"

// The expression library: templates kept sorted by name (ASCII case ignored). The factory set
// comes from "Expressions.xml" (made from the built-in list on first start), the user's own
// entries from "UserExpressions.xml". Message thread only.
class CExpressionLib
{
public:
    int GetCount() const { return m_defs.GetCount(); }
    int GetCapacity() const { return m_defs.GetCapacity(); }
    const TExpressionDef& operator[] (int i) const { return m_defs[i]; }

    // Inserts in sorted position; returns the index.
    int Add (const TExpressionDef& def);
    // Overwrites entry i when it differs, re-sorts and returns the entry's new index;
    // i unchanged when out of range or equal.
    int Replace (int i, const TExpressionDef& def);
    // Removes entry i (ignored when out of range); shrinks storage below half use.
    void Remove (int i);
    void Clear() { m_defs.Clear(); }

private:
    CStdArray<TExpressionDef> m_defs;
};

extern CExpressionLib gExpressionLib;
// The six articulation words track set-ups use, in this order:
// "marcato", "staccato", "arco", "pizz", "legato", "slur".
extern const char* const gArticulationNames[6];
// The built-in list the factory file is made from (46 entries, in list order).
constexpr int kNumBuiltInExpressions = 46;
TExpressionDef GetBuiltInExpression (int i);

// Factory file "Expressions/Expressions.xml" or the user file "UserExpressions.xml" in the
// library folder.
juce::File GetExpressionsFile (bool bFactory);
// Builds the library at start-up: the factory file (on first start the built-in list, written
// out as the factory file), then the user file. A damaged factory file is logged and the
// built-in list used in its place (the file is left as it is); a damaged user file is logged
// and skipped.
void LoadExpressionLibrary (CExpressionLib& library);
// Copies entry i; a zero record for i out of range.
void GetExpressionDef (TExpressionDef& out, const CExpressionLib& library, int i);
// First index with exactly this name (case counts); -1 when none.
int FindExpressionDef (const CExpressionLib& library, const juce::String& name);
int AddExpressionDef (CExpressionLib& library, const TExpressionDef& def);
int ReplaceExpressionDef (CExpressionLib& library, int i, const TExpressionDef& def);
void RemoveExpressionDef (CExpressionLib& library, int i);
// The "Expression" children of an "Expressions" root: entries whose default flag equals bFactory.
void WriteExpressions (const CExpressionLib& library, juce::XmlElement& root, bool bFactory);
// Reads every child of root; entries of the other kind are skipped, an entry named exactly
// like one in the library replaces it.
void ReadExpression (CExpressionLib& library, const juce::XmlElement& root, bool bFactory);
// Writes the file of the given kind; false when it could not be written.
bool SaveUserExpressions (const CExpressionLib& library, bool bFactory);
