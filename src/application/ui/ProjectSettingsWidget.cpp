/*
 * Shows the two observed formats in the form's controls and turns the controls back into change
 * requests. Presets, typed sides and project values all pass through selectResolution, which
 * brings a size into range and updates the preset box and both fields together. displaySettings
 * records what the controls then show, and apply() compares against that record to write only what
 * differs. The row tables and the combo boxes share their indexes, so both must keep the same
 * order.
 */
#include "ProjectSettingsWidget.h"

#include "ProjectSettingsWidgetForm.h"

#include "settings/Settings.h"

#include <QCursor>
#include <QToolTip>

#include <boost/rational.hpp>

#include <cmath>

namespace {

constexpr int minWidth = 160;
constexpr int maxWidth = 1920;
constexpr int minHeight = 128;
constexpr int maxHeight = 1440;

} // namespace

QPair<long long, long long> ProjectSettingsWidget::aspectRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return { 0, 0 };
    // The rational reduces itself on construction, so 1920 x 1440 gives 4 and 3. A zero
    // denominator would throw, which the check above prevents.
    const boost::rational<long long> ratio(width, height);
    return { ratio.numerator(), ratio.denominator() };
}

ProjectSettingsWidget::ProjectSettingsWidget(QWidget* parent)
    : Message::Details::Agent("ProjectSettingsWidget", true)
    , QWidget(parent)
    , form(std::make_unique<Ui_ProjectSettingsWidget>())
{
    // A size field's fix-up: the typed number (0 for anything else) clamped to the range and made even.
    class Validator : public QIntValidator
    {
    public:
        Validator(int bottom, int top, QObject* parent)
            : QIntValidator(bottom, top, parent)
        { }
        void fixup(QString& input) const override
        {
            bool number = false;
            int value = input.toInt(&number);
            if (!number)
                value = 0;
            // Clamping comes first. All four limits are even, so clearing the lowest bit
            // afterwards cannot leave the range: a height of 721 becomes 720, and one of 5000
            // becomes 1440.
            value = std::min(std::max(value, bottom()), top());
            input = QString::number(value & ~1);
        }
    };

    form->setupUi(this);
    widthValidator = new Validator(minWidth, maxWidth, this);
    heightValidator = new Validator(minHeight, maxHeight, this);
    form->width->setValidator(widthValidator);
    form->height->setValidator(heightValidator);
    form->keepRatioButton->setChecked(Settings::keepVideoAspect());
    // The tooltip depends on the button's state, so it is set after the stored choice is restored.
    updateKeepAspectRatioTooltip();
    fillSettings();
}

ProjectSettingsWidget::~ProjectSettingsWidget()
{
    // The button can still be read here, because the child widgets are deleted later, by the
    // QWidget base.
    Settings::setKeepVideoAspect(form->keepRatioButton->isChecked());
    // The form's controls signal to this object's own slots, and a line edit that loses its focus as the widget closes
    // (editingFinished) would still reach them once this part of the object is gone.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void ProjectSettingsWidget::fillSettings()
{
    const auto sized = [](int width, int height) {
        // The proportions in the label are computed, so 1280 x 960 reads "1280x960 (4:3)".
        const auto ratio = aspectRatio(width, height);
        const QString aspect = QStringLiteral("%1:%2").arg(ratio.first).arg(ratio.second);
        return Row<Size> { QStringLiteral("%1x%2 (%3)").arg(width).arg(height).arg(aspect), Size(width, height) };
    };
    resolutions = { sized(320, 240), sized(640, 480), sized(1280, 720), sized(1280, 960), sized(1920, 1080),
        sized(1920, 1440), Row<Size> { tr("Custom"), Size(-1, -1) } };
    // Custom must stay the last row, since its index is taken from the table's size.
    customIndex = resolutions.size() - 1;
    resizeModes = { { tr("Letterbox"), 0 }, { tr("Stretch"), 1 }, { tr("Crop"), 2 } };
    sampleRates.clear();
    for (int rate : { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 })
        sampleRates.push_back({ QString::number(rate), rate });
    channelLayouts = { { tr("Mono"), Korrin::Conf::CH_LAYOUT_MONO }, { tr("Stereo"), Korrin::Conf::CH_LAYOUT_STEREO } };
    const auto fill = [](QComboBox* box, const auto& table) {
        for (const auto& row : table)
            box->addItem(row.label);
    };
    // Rows are added in table order, because a box's current index is later used directly as an
    // index into its table.
    fill(form->geometry, resolutions);
    fill(form->resizeMethod, resizeModes);
    fill(form->sampleRate, sampleRates);
    fill(form->channels, channelLayouts);
}

const Media::Video* ProjectSettingsWidget::video() const
{
    // The format is looked up in the view each time instead of being stored here; if several are
    // known, the first one counts.
    const auto& known = Message::View<Media::Video>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Media::Audio* ProjectSettingsWidget::audio() const
{
    const auto& known = Message::View<Media::Audio>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void ProjectSettingsWidget::setSources(const Media::Video* videoFormat, const Media::Audio* audioFormat)
{
    // Both formats are observed before anything is shown, since displaySettings returns early
    // unless it finds the two of them.
    videoObserve(videoFormat);
    audioObserve(audioFormat);
    displaySettings();
}

void ProjectSettingsWidget::displaySettings()
{
    const Media::Video* shownVideo = video();
    const Media::Audio* shownAudio = audio();
    if (!shownVideo || !shownAudio)
        return;
    reference = Size(shownVideo->width, shownVideo->height);
    selectResolution(shownVideo->width, shownVideo->height);
    // A size outside the ranges shows as the clamped preset it matches; keep-aspect still keeps the project's own
    // proportions.
    reference = Size(shownVideo->width, shownVideo->height);
    selectResizeMode(shownVideo->resizeMode);
    selectSampleRate(shownAudio->sampleRate);
    selectChannelLayout(static_cast<Korrin::Conf::ChannelLayout>(shownAudio->channelLayout));
    // Recorded last and from the controls, so that clamped sizes and fallback rows count as shown.
    // A project width of 3840 appears as 1920, and apply() leaves the 3840 in place unless the
    // width or height shown changes.
    shown = ShownValues { form->width->text().toInt(), form->height->text().toInt(), form->resizeMethod->currentIndex(),
        form->sampleRate->currentIndex(), form->channels->currentIndex() };
}

void ProjectSettingsWidget::setSettings(Size size, int resizeMode, int sampleRate, Korrin::Conf::ChannelLayout layout)
{
    reference = size;
    selectResolution(size.first, size.second);
    selectResizeMode(resizeMode);
    selectSampleRate(sampleRate);
    selectChannelLayout(layout);
    shown.reset(); // every shown value is one to write
    apply();
}

int ProjectSettingsWidget::fixedWidth(const QString& text) const
{
    // fixup changes its argument, hence the copy. Empty text comes back as 160, the smallest
    // width.
    QString fixed = text;
    widthValidator->fixup(fixed);
    return fixed.toInt();
}

int ProjectSettingsWidget::fixedHeight(const QString& text) const
{
    QString fixed = text;
    heightValidator->fixup(fixed);
    return fixed.toInt();
}

void ProjectSettingsWidget::selectResolution(int width, int height)
{
    // The search uses the corrected size: 4000 x 3000 becomes 1920 x 1440 and finds that preset,
    // while 1366 x 768 matches none and shows as Custom.
    const int w = fixedWidth(QString::number(width));
    const int h = fixedHeight(QString::number(height));
    int row = customIndex;
    for (int index = 0; index < resolutions.size(); ++index) {
        if (resolutions[index].value == Size(w, h)) {
            row = index;
            break;
        }
    }
    // A matching preset equals w x h, so if this leads to displayResolution, the same size is
    // selected again; for Custom that slot returns early.
    form->geometry->setCurrentIndex(row);
    // setText clears the field's modified flag, by which apply() tells typed text from a value set
    // here.
    form->width->setText(QString::number(w));
    form->height->setText(QString::number(h));
    // With keep-aspect off, the latest size supplies the proportions to hold once the button is
    // checked. With it on, the reference stays put, so rounding does not build up over repeated
    // edits.
    if (!form->keepRatioButton->isChecked())
        reference = Size(w, h);
    emit geometryChanged(Size(w, h));
}

void ProjectSettingsWidget::selectResizeMode(int mode)
{
    int row = 0;
    for (int index = 0; index < resizeModes.size(); ++index) {
        if (resizeModes[index].value == mode) {
            row = index;
            break;
        }
    }
    form->resizeMethod->setCurrentIndex(row);
}

void ProjectSettingsWidget::selectSampleRate(int rate)
{
    // An unlisted rate shows the first row, 8000. After displaySettings that row counts as
    // unchanged, so apply() keeps the project's own rate unless another row is chosen.
    int row = 0;
    for (int index = 0; index < sampleRates.size(); ++index) {
        if (sampleRates[index].value == rate) {
            row = index;
            break;
        }
    }
    form->sampleRate->setCurrentIndex(row);
}

void ProjectSettingsWidget::selectChannelLayout(Korrin::Conf::ChannelLayout layout)
{
    int row = 0;
    for (int index = 0; index < channelLayouts.size(); ++index) {
        if (channelLayouts[index].value == layout) {
            row = index;
            break;
        }
    }
    form->channels->setCurrentIndex(row);
}

void ProjectSettingsWidget::displayResolution(int index)
{
    // Custom holds -1 x -1, which selectResolution would turn into 160 x 128, so choosing it
    // leaves the fields as they are.
    if (index < 0 || index >= resolutions.size() || !video() || index == customIndex)
        return;
    // A preset brings its own proportions even while keep-aspect is on, a case in which
    // selectResolution leaves the reference alone.
    reference = resolutions[index].value;
    selectResolution(reference.first, reference.second);
}

void ProjectSettingsWidget::widthEdited()
{
    int width = form->width->text().toInt();
    int height = form->height->text().toInt();
    // With a reference of 1920 x 1080, a width of 1000 gives 562.5, rounded to 563 and then made
    // even as 562. Dividing as doubles keeps the fraction that integer division would drop.
    if (form->keepRatioButton->isChecked() && reference.first > 0 && reference.second > 0)
        height = static_cast<int>(width * (double(reference.second) / double(reference.first)) + 0.5);
    // Each side is clamped on its own, so the range wins over the proportions: at 16:9 a width of
    // 160 gives a height of 90, shown as 128.
    selectResolution(width & ~1, height & ~1);
}

void ProjectSettingsWidget::heightEdited()
{
    int width = form->width->text().toInt();
    int height = form->height->text().toInt();
    // The inverse ratio applies here: with a 4:3 reference, a height of 720 gives a width of 960.
    if (form->keepRatioButton->isChecked() && reference.first > 0 && reference.second > 0)
        width = static_cast<int>(height * (double(reference.first) / double(reference.second)) + 0.5);
    selectResolution(width & ~1, height & ~1);
}

void ProjectSettingsWidget::apply()
{
    const Media::Video* target = video();
    const Media::Audio* targetAudio = audio();
    if (!target || !targetAudio)
        return;
    // A size typed but not yet confirmed with Return or by leaving the field.
    if (form->width->hasFocus() && form->width->isModified())
        widthEdited();
    else if (form->height->hasFocus() && form->height->isModified())
        heightEdited();
    // The fix-up runs again because a field can hold text that has not passed through
    // selectResolution.
    const int width = fixedWidth(form->width->text());
    const int height = fixedHeight(form->height->text());
    const int resizeRow = form->resizeMethod->currentIndex();
    const int rateRow = form->sampleRate->currentIndex();
    const int layoutRow = form->channels->currentIndex();
    // A value the user left as it was shown keeps the project's own value, which the form may not be able to show.
    const auto changed = [this](int now, int ShownValues::*field) { return !shown || now != (*shown).*field; };

    auto videoChain = videoChange(target);
    {
        // The inner block ends the audio chain while the video chain lives on to the end of the
        // method; this scoping puts the audio request before the video one.
        auto audioChain = audioChange(targetAudio);
        // value() falls back to the first row when the box has no current row and its index is -1.
        if (changed(rateRow, &ShownValues::sampleRateRow))
            audioChain.value->sampleRate = sampleRates.value(rateRow, sampleRates.front()).value;
        if (changed(layoutRow, &ShownValues::channelsRow))
            audioChain.value->channelLayout = channelLayouts.value(layoutRow, channelLayouts.front()).value;
    }
    // Width and height are one value, the frame size: a preset or an edit of either side sets both as shown.
    if (changed(width, &ShownValues::width) || changed(height, &ShownValues::height)) {
        videoChain.value->width = width;
        videoChain.value->height = height;
    }
    if (changed(resizeRow, &ShownValues::resizeRow))
        videoChain.value->resizeMode = resizeModes.value(resizeRow, resizeModes.front()).value;
}

void ProjectSettingsWidget::showResizeTooltip()
{
    QToolTip::showText(QCursor::pos(),
        tr("Stretch - the original video frame is stretched (or condensed) to the specified frame size.\nLetter Box - "
           "the original video frame is placed within the output frame.\nCrop - the original video frame is placed "
           "within the output frame. Parts of the input frame that go beyond the output frame size are cut off."),
        form->resizeHelp);
}

void ProjectSettingsWidget::updateKeepAspectRatioTooltip()
{
    // The text tells what a click would do next, not the present state.
    form->keepRatioButton->setToolTip(
        form->keepRatioButton->isChecked() ? tr("Set custom values") : tr("Scale proportionally"));
}

#include "moc_ProjectSettingsWidget.cpp"
