#include "app/SafeXml.h"
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>
#include <expat.h>

namespace
{
// One element being read and the children met so far. Children are kept apart and attached
// when the element closes: the framework's element appends by walking its list, which would
// make a long run of siblings quadratic.
struct TOpenElement
{
    std::unique_ptr<juce::XmlElement> element;
    std::vector<std::unique_ptr<juce::XmlElement>> children;
};

// The framework's element adds an attribute only after looking for its name through every
// attribute it holds, so an element of N attributes would take N^2 steps to build. The parser
// has already refused duplicate names: the attributes are appended to the element's list as
// the framework's own parser does. The list is reached through an explicit instantiation, where
// access rules do not apply to the names used.
template <auto Member>
struct TAttributeListAccess
{
    friend auto& AttributeList (juce::XmlElement& e) { return e.*Member; }
};
auto& AttributeList (juce::XmlElement& e);
template struct TAttributeListAccess<&juce::XmlElement::attributes>;
using TAttributeNode = std::remove_pointer_t<decltype (AttributeList (std::declval<juce::XmlElement&>()).get())>;

// Different element and attribute names in one text (refused beyond as too large): MusicXML
// has about 900, the program's own files a few hundred.
constexpr size_t kMaxXmlNames = 8192;

// What a node of the framework's tree takes beyond its strings' characters, measured: the
// element (its name a string of its own), an attribute (list node and value string), a text
// element (an element holding its text as an attribute), each with the allocator's overhead
// and the list place while it is built.
constexpr size_t kElementCost = 112;
constexpr size_t kAttributeCost = 72;
constexpr size_t kTextCost = 160;

// Builds the framework's element tree from expat's events, as the framework's own parser
// shaped it: text between markup is one text element, left out when it is only white space
// (comments do not split it); a CDATA section is a text element of its own; instructions,
// comments and the document type leave nothing.
class TTreeBuilder
{
public:
    explicit TTreeBuilder (XML_Parser parser) : m_parser (parser)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler (parser, OnText);
        XML_SetCdataSectionHandler (parser, OnCdataStart, OnCdataEnd);
        XML_SetProcessingInstructionHandler (parser, OnInstruction);
        // Only the five predefined entities and character references are read: a document
        // that declares entities, or refers to one from a document type it does not hold,
        // is refused (nothing is expanded, nothing outside the text is ever read).
        XML_SetEntityDeclHandler (parser, OnEntityDecl);
        XML_SetSkippedEntityHandler (parser, OnSkippedEntity);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    bool Failed() const { return m_failed; }
    bool TooLarge() const { return m_tooLarge; }
    std::unique_ptr<juce::XmlElement> TakeRoot() { return std::move (m_root); }

private:
    static TTreeBuilder& Self (void* data) { return *static_cast<TTreeBuilder*> (data); }

    void Refuse()
    {
        m_failed = true;
        XML_StopParser (m_parser, XML_FALSE);
    }

    // Counts a node of the tree and the memory it takes (the framework's element or text
    // element with its strings, and its place in the list being built); false, with the parse
    // stopped, past the bounds.
    bool Take (size_t bytes)
    {
        ++m_nodes;
        m_treeBytes += bytes;
        const auto read = XML_GetCurrentByteIndex (m_parser);
        const size_t allowed = kXmlTreeSlack + kMaxXmlTreePerTextByte * (size_t) std::max<XML_Index> (0, read);
        if (m_nodes <= kMaxXmlNodes && m_treeBytes <= kMaxXmlTreeBytes && m_treeBytes <= allowed)
            return true;
        m_tooLarge = true;
        Refuse();
        return false;
    }

    // The framework keeps every name in one sorted list of all names in use, and each new name
    // moves the names after it: a text of N different names would take N^2 steps. A text has a
    // vocabulary of names, looked up once each here; null, with the parse stopped, past
    // kMaxXmlNames of them.
    const juce::Identifier* Name (const char* name)
    {
        if (const auto found = m_names.find (name); found != m_names.end())
            return &found->second;
        if (m_names.size() >= kMaxXmlNames)
        {
            m_tooLarge = true;
            Refuse();
            return nullptr;
        }
        return &m_names.emplace (name, juce::Identifier (juce::String::fromUTF8 (name))).first->second;
    }

    void FlushText()
    {
        if (m_text.empty())
            return;
        bool blank = true;
        for (const char c : m_text)
            if (! (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
            {
                blank = false;
                break;
            }
        if (! blank && ! m_open.empty() && Take (kTextCost + m_text.size()))
            m_open.back().children.emplace_back (juce::XmlElement::createTextElement (juce::String::fromUTF8 (m_text.data(), (int) m_text.size())));
        m_text.clear();
    }

    static void XMLCALL OnStart (void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = Self (data);
        if (self.m_failed)
            return;
        self.FlushText();
        if (self.m_open.size() >= kMaxXmlDepth || self.m_root != nullptr)
        {
            self.m_tooLarge = self.m_root == nullptr;
            self.Refuse();
            return;
        }
        size_t bytes = kElementCost + std::strlen (name), count = 0;
        for (size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2, ++count)
            bytes += kAttributeCost + std::strlen (attributes[i + 1]);
        if (count > kMaxXmlAttributes)
        {
            self.m_tooLarge = true;
            self.Refuse();
            return;
        }
        if (! self.Take (bytes))
            return;
        const auto* tag = self.Name (name);
        if (tag == nullptr)
            return;
        TOpenElement open;
        open.element = std::make_unique<juce::XmlElement> (*tag);
        juce::LinkedListPointer<TAttributeNode>::Appender append (AttributeList (*open.element));
        for (size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        {
            const auto* attribute = self.Name (attributes[i]);
            if (attribute == nullptr)
                return;
            append.append (new TAttributeNode (*attribute, juce::String::fromUTF8 (attributes[i + 1])));
        }
        self.m_open.push_back (std::move (open));
    }

    static void XMLCALL OnEnd (void* data, const XML_Char*)
    {
        auto& self = Self (data);
        if (self.m_failed || self.m_open.empty())
            return;
        self.FlushText();
        TOpenElement done = std::move (self.m_open.back());
        self.m_open.pop_back();
        for (auto child = done.children.rbegin(); child != done.children.rend(); ++child)
            done.element->prependChildElement (child->release());
        if (self.m_open.empty())
            self.m_root = std::move (done.element);
        else
            self.m_open.back().children.push_back (std::move (done.element));
    }

    static void XMLCALL OnText (void* data, const XML_Char* s, int len)
    {
        auto& self = Self (data);
        if (! self.m_failed && ! self.m_open.empty())
            self.m_text.append (s, (size_t) len);
    }

    static void XMLCALL OnCdataStart (void* data)
    {
        auto& self = Self (data);
        self.FlushText();
    }

    static void XMLCALL OnCdataEnd (void* data)
    {
        auto& self = Self (data);
        if (! self.m_failed && ! self.m_open.empty() && self.Take (kTextCost + self.m_text.size()))
            self.m_open.back().children.emplace_back (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (self.m_text.data(), (int) self.m_text.size())));
        self.m_text.clear();
    }

    static void XMLCALL OnInstruction (void* data, const XML_Char*, const XML_Char*) { Self (data).FlushText(); }

    static void XMLCALL OnEntityDecl (void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                      const XML_Char*, const XML_Char*, const XML_Char*)
    {
        Self (data).Refuse();
    }

    static void XMLCALL OnSkippedEntity (void* data, const XML_Char*, int) { Self (data).Refuse(); }

    XML_Parser m_parser;
    std::vector<TOpenElement> m_open;
    std::unique_ptr<juce::XmlElement> m_root;
    std::string m_text;
    std::unordered_map<std::string, juce::Identifier> m_names;
    size_t m_nodes = 0, m_treeBytes = 0;
    bool m_failed = false, m_tooLarge = false;
};

// XML allows no control character but tab, line feed and carriage return, not even as a
// reference, yet the framework writes any such character of a text as one ("&#1;"): files the
// program wrote may hold them. They are read through a private-use stand-in.
constexpr uint32_t kControlStandIn = 0xF0000;

bool IsRestrictedControl (uint64_t v) { return v >= 1 && v < 0x20 && v != 9 && v != 10 && v != 13; }

// The text with every reference to such a control replaced by one to its stand-in; false when
// there is none.
bool StandInControlReferences (const char* p, size_t n, std::string& out)
{
    bool changed = false;
    size_t copied = 0;
    for (size_t i = 0; i + 3 < n; ++i)
    {
        if (p[i] != '&' || p[i + 1] != '#')
            continue;
        const bool hex = p[i + 2] == 'x';
        size_t k = i + (hex ? 3 : 2);
        uint64_t value = 0;
        size_t digits = 0;
        for (; k < n && digits < 8; ++k, ++digits)
        {
            const char c = p[k];
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
                break;
            value = value * (hex ? 16 : 10) + (uint64_t) d;
        }
        if (digits == 0 || k >= n || p[k] != ';' || ! IsRestrictedControl (value))
            continue;
        out.append (p + copied, i - copied);
        out += "&#" + std::to_string (kControlStandIn + value) + ";";
        copied = k + 1;
        i = k;
        changed = true;
    }
    out.append (p + copied, n - copied);
    return changed;
}

juce::String RestoreControls (const juce::String& s)
{
    juce::String out;
    out.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto t = s.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        out += (c > (juce::juce_wchar) kControlStandIn && c < (juce::juce_wchar) (kControlStandIn + 0x20)) ? (juce::juce_wchar) (c - kControlStandIn) : c;
    }
    return out;
}

bool HasStandIn (const juce::String& s)
{
    for (auto t = s.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (c > (juce::juce_wchar) kControlStandIn && c < (juce::juce_wchar) (kControlStandIn + 0x20))
            return true;
    }
    return false;
}

void RestoreControls (juce::XmlElement& e)
{
    if (e.isTextElement())
    {
        if (HasStandIn (e.getText()))
            e.setText (RestoreControls (e.getText()));
        return;
    }
    // through the list itself: by index, each attribute would walk the list again
    for (auto* attribute = AttributeList (e).get(); attribute != nullptr; attribute = attribute->nextListItem.get())
        if (HasStandIn (attribute->value))
            attribute->value = RestoreControls (attribute->value);
    for (auto* child : e.getChildIterator())
        RestoreControls (*child);
}

// The outermost element of UTF-8 text, or null when expat refuses it or a limit is passed.
std::unique_ptr<juce::XmlElement> ParseWithExpat (const char* p, size_t size, XML_Error& error, bool& tooLarge)
{
    tooLarge = false;
    // The text is read as UTF-8 whatever it declares, as the program writes it.
    XML_Parser parser = XML_ParserCreate ("UTF-8");
    error = XML_ERROR_NO_MEMORY;
    if (parser == nullptr)
        return nullptr;
    std::unique_ptr<juce::XmlElement> root;
    {
        TTreeBuilder builder (parser);
        const auto status = XML_Parse (parser, p, (int) size, XML_TRUE);
        error = status == XML_STATUS_OK ? XML_ERROR_NONE : XML_GetErrorCode (parser);
        // Text after the outermost element (padding, a second document) was always ignored.
        if ((error == XML_ERROR_NONE || error == XML_ERROR_JUNK_AFTER_DOC_ELEMENT) && ! builder.Failed())
            root = builder.TakeRoot();
        tooLarge = builder.TooLarge();
    }
    XML_ParserFree (parser);
    return root;
}
} // namespace

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const void* data, size_t size, size_t maxBytes, TXmlRefusal* why)
{
    TXmlRefusal refusal = TXmlRefusal::kDamaged;
    if (why != nullptr)
        *why = refusal;
    if (size > maxBytes || size > (size_t) std::numeric_limits<int>::max())
    {
        if (why != nullptr)
            *why = TXmlRefusal::kTooLarge;
        return nullptr;
    }
    if (data == nullptr || size == 0)
        return nullptr;
    auto* p = static_cast<const char*> (data);
    if (size >= 3 && std::memcmp (p, "\xEF\xBB\xBF", 3) == 0)
    {
        p += 3;
        size -= 3;
    }
    XML_Error error;
    bool tooLarge = false;
    auto root = ParseWithExpat (p, size, error, tooLarge);
    std::string replaced;
    if (error == XML_ERROR_BAD_CHAR_REF && StandInControlReferences (p, size, replaced))
    {
        root = ParseWithExpat (replaced.data(), replaced.size(), error, tooLarge);
        if (root != nullptr)
            RestoreControls (*root);
    }
    if (why != nullptr)
        *why = root != nullptr ? TXmlRefusal::kNone : tooLarge ? TXmlRefusal::kTooLarge : refusal;
    return root;
}

std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text, size_t maxBytes, TXmlRefusal* why)
{
    const size_t bytes = text.getNumBytesAsUTF8();
    return ParseXmlSafely (text.toRawUTF8(), bytes, maxBytes, why);
}

namespace
{
bool LoadBounded (const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    const int64_t size = file.getSize();
    if (size <= 0 || (uint64_t) size > maxBytes)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    // one byte more than allowed tells a file that grew since its size was taken
    out.setSize ((size_t) size + 1);
    const int got = in.read (out.getData(), (int) size + 1);
    if (got <= 0 || (size_t) got > maxBytes)
        return false;
    out.setSize ((size_t) got);
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> ParseXmlFileSafely (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (! LoadBounded (file, maxBytes, bytes))
        return nullptr;
    return ParseXmlSafely (bytes.getData(), bytes.getSize(), maxBytes);
}
