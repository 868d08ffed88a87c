// The template tree of the new-score wizard: the template folder scanned into "folder" and
// "file" elements, the folder rows, the templates of a folder and the preview of one.
#include "dialogs/CNewScoreDlg.h"
#include <cstring>
#include <filesystem>
#include "app/Helpers.h"
#include "commands/CDocManager.h"

namespace
{
// Directory entries sorted by name, so folder rows and templates follow one order.
juce::Array<juce::File> SortedEntries (const juce::File& folder)
{
    auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    struct ByName
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // Natural order compares runs of digits as numbers, so "Part 2" comes before "Part
            // 10".
            return a.getFileName().compareNatural (b.getFileName());
        }
    } byName;
    entries.sort (byName);
    return entries;
}

// The folder's path with every link resolved: two ways to one folder give one path.
juce::String CanonicalFolderPath (const juce::File& folder)
{
    // The error_code overload reports a failure instead of throwing. A path that can't be resolved
    // is then used as it stands.
    std::error_code error;
    const auto path = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName() : juce::String (path.string());
}

// Reads the first four bytes and so moves the stream on. A file shorter than that is no template.
bool HasTemplateMagic (juce::InputStream& in)
{
    char magic[4] {};
    if (in.read (magic, 4) != 4)
        return false;
    return std::memcmp (magic, "KSSC", 4) == 0 || std::memcmp (magic, "QXSC", 4) == 0;
}
} // namespace

juce::File CNewScoreDlg::GetTemplatesFolder() { return GetSupportFolder ("Templates"); }

// Copies the shipped templates only while the target does not exist. A folder already there, even
// an empty one, is left alone, so templates the user changed or deleted are not put back.
void CNewScoreDlg::InstallTemplates()
{
    const juce::File target = GetTemplatesFolder();
    const juce::File shipped = GetResourcesFolder().getChildFile ("Templates");
    if (target.exists() || ! shipped.isDirectory())
        return;
    shipped.copyDirectoryTo (target);
}

// Rebuilds the tree under a root element that is kept between scans. Folders directly below it get
// level 0; files beside them become children of the root, which AddFolderRows passes over.
void CNewScoreDlg::ScanTemplates()
{
    if (m_tree == nullptr)
        m_tree = std::make_unique<juce::XmlElement> ("MainTree");
    m_folderRows.clear(); // they point into the tree
    m_tree->deleteAllChildElements();
    const juce::File folder = GetTemplatesFolder();
    std::set<juce::String> visited;
    // With the root entered first, a link inside it that leads back to the templates folder is
    // refused.
    visited.insert (CanonicalFolderPath (folder));
    for (const auto& entry : SortedEntries (folder))
    {
        if (entry.isDirectory())
            ScanTemplateFolder (entry, m_tree.get(), 0, visited);
        else
            AddTemplateFile (entry, m_tree.get());
    }
}

// Adds one "folder" element and descends into its subfolders. visited holds just the folders on
// the way from the root down to this one, not all those scanned so far.
void CNewScoreDlg::ScanTemplateFolder (const juce::File& folder, juce::XmlElement* parent, int level,
                                       std::set<juce::String>& visited)
{
    // a link back up the tree would scan for ever
    const juce::String canonical = CanonicalFolderPath (folder);
    // The depth is tested before the insert, so a folder refused for its depth leaves nothing in
    // visited to be erased.
    if (level >= kMaxFolderDepth || ! visited.insert (canonical).second)
        return;
    auto* element = parent->createNewChildElement ("folder");
    element->setAttribute ("path", folder.getFullPathName());
    element->setAttribute ("name", folder.getFileNameWithoutExtension());
    // Marks the parent as having subfolders, which lets its row open and close. A level 0 folder
    // has the root as parent, which has no row and needs no mark.
    if (level > 0)
        parent->setAttribute ("isFolder", 1);
    element->setAttribute ("level", level);
    for (const auto& entry : SortedEntries (folder))
    {
        if (entry.isDirectory())
            ScanTemplateFolder (entry, element, level + 1, visited);
        else
        {
            const juce::String ext = entry.getFileExtension().toLowerCase();
            if (ext == ".kst" || ext == ".kstx")
                AddTemplateFile (entry, element);
        }
    }
    // Leaving the folder frees its path again, so two sibling folders that both link to a third
    // each show it; only a link to a folder still being scanned is refused.
    visited.erase (canonical);
}

// Adds a "file" element if the file can be opened and is a template. The .kstx extension is enough
// by itself, while a .kst file must also begin with the template mark. Other files are passed over
// silently.
void CNewScoreDlg::AddTemplateFile (const juce::File& file, juce::XmlElement* parent)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return;
    const juce::String ext = file.getFileExtension();
    const bool isTemplate = ext.equalsIgnoreCase (".kstx") || (ext == ".kst" && HasTemplateMagic (in));
    if (! isTemplate)
        return;
    auto* element = parent->createNewChildElement ("file");
    element->setAttribute ("path", file.getFullPathName());
    // A .kst template keeps its extension in the name, so it can be told from a .kstx template of
    // the same name.
    element->setAttribute ("name", ext == ".kst" || ext == ".qxv" ? file.getFileName() : file.getFileNameWithoutExtension());
}

// Appends the visible folders depth first, entering only those with subfolders that are open. The
// item id is the index in m_folderRows: with A closed and B open around C, the rows are A 0, B 1,
// C 2.
void CNewScoreDlg::AddFolderRows (juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    for (auto* child : element->getChildIterator())
    {
        if (! child->hasTagName ("folder"))
            continue;
        m_folderRows.add (child);
        m_folderList.AddItem (child->getStringAttribute ("name"), m_folderRows.size() - 1);
        if (child->getIntAttribute ("isFolder") == 1 && child->getIntAttribute ("open") == 1)
            AddFolderRows (child);
    }
}

// Appends the templates of the folder and all folders below it, whether open or closed. The caller
// clears the lists first.
void CNewScoreDlg::CollectTemplates (juce::XmlElement* folder)
{
    if (folder == nullptr)
        return;
    for (auto* child : folder->getChildIterator())
    {
        if (child->hasTagName ("folder"))
            CollectTemplates (child);
        else
        {
            m_templateList.m_names.add (child->getStringAttribute ("name"));
            m_templateList.m_paths.add (child->getStringAttribute ("path"));
        }
    }
}

// Rebuilds what both lists show. The template rows come from m_names and m_paths, which must be
// filled before; the folder rows come from the tree and its "open" marks.
void CNewScoreDlg::RebuildTemplateRows()
{
    m_templateList.m_texts.clear();
    m_templateList.m_ids.clear();
    m_folderList.m_texts.clear();
    m_folderList.m_ids.clear();
    m_folderRows.clear();
    AddFolderRows (m_tree.get());
    for (int i = 0; i < m_templateList.m_names.size(); ++i)
        m_templateList.AddItem (m_templateList.m_names[i], i);
    m_templateList.updateContent();
    m_folderList.updateContent();
    m_templateList.repaint();
    m_folderList.repaint();
}

// Toggles the folder, then lists its templates. Opening or closing changes only the rows below it,
// so after the rebuild the same row number still means the same folder and can be selected again.
void CNewScoreDlg::SelectFolder (int row)
{
    if (row < 0 || row >= m_folderRows.size())
        return;
    juce::XmlElement* folder = m_folderRows[row];
    if (folder->getIntAttribute ("isFolder") == 1)
        folder->setAttribute ("open", folder->getIntAttribute ("open") == 1 ? 0 : 1);
    m_templateList.m_names.clear();
    m_templateList.m_paths.clear();
    CollectTemplates (folder);
    RebuildTemplateRows();
    m_templateList.m_lastRow = -1;
    m_templateList.m_lastPath = {};
    m_folderList.selectRow (row, false, true);
}

// Row -1 clears the selection, closes the preview and stops there. Another row outside the list
// also deselects, but still goes on to ApplyPreviewSettings.
void CNewScoreDlg::SelectTemplate (int row)
{
    if (row >= 0 && row < m_templateList.getNumRows())
        m_templateList.selectRow (row, false, true);
    else
        m_templateList.deselectAllRows();
    gDocManager.ClosePreview();
    if (row == -1)
        return;
    const int selected = m_templateList.getSelectedRow();
    if (selected >= 0)
        PreviewFile (m_templateList.GetPath (selected));
    // the template's own key, meter and tempo give way to those chosen
    ApplyPreviewSettings();
}

// The old preview is closed before the path is tested, so an empty or unsuitable path leaves no
// preview open.
void CNewScoreDlg::PreviewFile (const juce::String& path)
{
    gDocManager.ClosePreview();
    if (path.isNotEmpty() && (path.endsWithIgnoreCase (".kst") || path.endsWithIgnoreCase (".kstx")))
        gDocManager.OpenPreview (juce::File (path));
}
