/*
 * Lays out and paints the reverb's editor and carries values between its controls and the
 * processor. The kSliders table ties each slider to its texts, its row and its parameter index;
 * the constructor, paint and sliderValueChanged walk it with the same index as m_sliders. The
 * processor's values are read into the sliders once, at construction, and slider changes then go
 * back through setParameter. Choosing a preset moves the room size slider instead of writing the
 * parameter itself, so both routes meet in sliderValueChanged.
 */
#include "audio/CReverbComponent.h"
#include <cmath>
#include "app/Helpers.h"
#include "audio/CReverbProcessor.h"
#include "platform/CModalSeam.h"

namespace
{
struct TSliderSpec
{
    const char* caption;
    const char* label;
    int y; // below the picture
    int parameter;
};
// The rows follow the order of m_sliders, not that of the parameters: row 0 is damping and writes
// parameter 1, row 1 is room size and writes parameter 0. Rows 1 and 2 are also addressed by
// number below, so a change of order must be made there too.
const TSliderSpec kSliders[] = {
    { "Damping", "Damping:", 60, 1 },        { "Room Size", "Room Size:", 90, 0 }, { "Stereo Width", "Stereo Width:", 120, 4 },
    { "Dry", "Dry:", 150, 3 },                { "Wet", "Wet:", 180, 2 },
};

juce::ColourGradient Backdrop (int w, int h)
{
    const juce::Point<float> centre ((float) w / 2.0f, (float) h / 2.0f);
    return juce::ColourGradient (juce::Colour (9, 9, 29), centre, juce::Colour (29, 29, 45), centre, true);
}
} // namespace

juce::Image CReverbComponent::HeaderImage()
{
    auto image = GetResourceImage ("Reverb_png");
    if (image.isValid())
        return image;
    // Our own picture of the size the layout is made for.
    juce::Image drawn (juce::Image::ARGB, 350, 150, true);
    juce::Graphics g (drawn);
    g.setGradientFill (juce::ColourGradient (juce::Colour (40, 44, 70), 0.0f, 0.0f, juce::Colour (12, 12, 30), 0.0f, 150.0f, false));
    g.fillAll();
    g.setColour (juce::Colours::skyblue.withAlpha (0.35f));
    // The rings share the centre (175, 75): ring 8 starts at (31, 19) and is 288 x 112, while ring
    // 0 has no size.
    for (int i = 0; i < 9; ++i)
        g.drawEllipse (175.0f - 18.0f * (float) i, 75.0f - 7.0f * (float) i, 36.0f * (float) i, 14.0f * (float) i, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("Reverb", 0, 0, 350, 150, juce::Justification::centred);
    return drawn;
}

juce::String CReverbComponent::PresetNameFor (double roomSize)
{
    // The added 0.01 makes up for floats just below a tenth: 0.7f is about 0.69999999 and would
    // otherwise truncate to 6. Values between tenths go down, so 0.75 gives 7, and the limit keeps
    // sizes outside 0..1 within the list.
    const int index = juce::jlimit (0, gReverbPresetNames.size() - 1, (int) std::trunc ((roomSize + 0.01) * 10.0));
    return gReverbPresetNames[index];
}

CReverbComponent::CReverbComponent (CReverbProcessor& owner)
    : juce::AudioProcessorEditor (owner), m_processor (owner), m_image (HeaderImage())
{
    const int h = m_image.getHeight();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (size_t i = 0; i < m_sliders.size(); ++i)
    {
        auto& s = m_sliders[i];
        s.Setup (this, kSliders[i].caption, 1);
        s.setBounds (90, h + kSliders[i].y, 200, 12);
        s.setSliderStyle (juce::Slider::LinearHorizontal);
        s.setLookAndFeel (nullptr); // the framework's horizontal slider, not the fader look
        addAndMakeVisible (s);
    }
    // By the kSliders order these are room size and stereo width.
    m_sliders[1].m_displayScale = 10.0;
    m_sliders[2].m_displayMode = 2;
    // The last row ends at h + 192. With the drawn picture the editor is 350 x 370; the size must
    // be set before the preset button is centred, since that uses getWidth().
    setSize (std::max (200, m_image.getWidth()), h + 220);
    // Asynchronous, so listeners hear of these first values from the message loop and not while
    // the editor is still being built.
    for (size_t i = 0; i < m_sliders.size(); ++i)
        m_sliders[i].setValue (m_processor.getParameter (kSliders[i].parameter), juce::sendNotificationAsync);
    m_preset.setBounds ((getWidth() - 200) / 2, h + 6, 200, 18);
    m_preset.setButtonText (PresetNameFor (m_processor.getParameter (0)));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    m_preset.addListener (this);
    addAndMakeVisible (m_preset);
}

CReverbComponent::~CReverbComponent()
{
    for (auto& s : m_sliders)
        s.removeListener (this);
    m_preset.removeListener (this);
}

void CReverbComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), top = m_image.getHeight();
    g.drawImageAt (m_image, 0, 0);
    g.setColour (juce::Colours::silver);
    // The silver strip of 30 pixels lies behind the preset button, which starts 6 pixels into it
    // and is 18 high.
    g.fillRect (0, top, w, 30);
    g.setGradientFill (Backdrop (w, h));
    g.fillRect (0, top + 30, w, h - top - 30);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (juce::Colours::white);
    for (size_t i = 0; i < m_sliders.size(); ++i)
    {
        const auto b = m_sliders[i].getBounds();
        // Labels end 4 pixels left of their slider, at x = 86, and take their height from its
        // bounds, so they follow a changed layout.
        g.drawSingleLineText (kSliders[i].label, b.getX() - 4, b.getCentreY() + 2, juce::Justification::right);
    }
}

void CReverbComponent::sliderValueChanged (juce::Slider* slider)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (size_t i = 0; i < m_sliders.size(); ++i)
        if (slider == &m_sliders[i])
            m_processor.setParameter (kSliders[i].parameter, (float) slider->getValue());
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void CReverbComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    juce::Component::unfocusAllComponents();
    m_sliders[1].setValue (box->getSelectedId() / 10.0, juce::sendNotificationAsync);
}

void CReverbComponent::buttonClicked (juce::Button* button)
{
    if (button != &m_preset)
        return;
    juce::PopupMenu menu;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto current = PresetNameFor (m_processor.getParameter (0));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    for (int i = 0; i < gReverbPresetNames.size(); ++i)
        menu.addItem (i + 1, gReverbPresetNames[i], true, gReverbPresetNames[i] == current);
    // A preset is a room size: preset k (from 0) is k / 10, which names preset k again.
    const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_preset));
    if (chosen <= 0)
        return;
    // Synchronous, so a changed room size has gone through the slider's listeners before the
    // button text changes. The fourth item, for example, gives 0.3 and "Small Chamber".
    m_sliders[1].setValue ((chosen - 1) / 10.0, juce::sendNotificationSync);
    m_preset.setButtonText (gReverbPresetNames[chosen - 1]);
}
