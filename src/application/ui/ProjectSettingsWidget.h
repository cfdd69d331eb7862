// ProjectSettingsWidget: the form that shows and edits a project's output format, the video and audio format of its
// timeline: frame size (presets, or width and height kept even and in range, optionally keeping the proportions),
// resize method, sample rate and channel layout. It reads the observed formats only when told to (setSources,
// displaySettings) and writes them back with apply(): one change request for the audio format, then one for the video
// format. The keep-aspect choice is remembered in the settings when the form goes. GUI thread only.
#pragma once

#include "Media/View.h"

#include "Korrin/Conf/SampleInfo.h"

#include <QIntValidator>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>
#include <optional>

class Ui_ProjectSettingsWidget;

class ProjectSettingsWidget : public QWidget, public Media::View<Media::Video>, public Media::View<Media::Audio>
{
    Q_OBJECT

public:
    using Size = QPair<int, int>;

    // A frame size's proportions in lowest terms, e.g. (16, 9) for 1280 x 720; (0, 0) when a side is not positive.
    static QPair<long long, long long> aspectRatio(int width, int height);

    explicit ProjectSettingsWidget(QWidget* parent = nullptr);
    ~ProjectSettingsWidget() override;

    // Observes the two formats (a project's timeline, seen as its video and its audio format) and shows them.
    void setSources(const Media::Video* video, const Media::Audio* audio);
    // Shows the observed formats' values.
    void displaySettings();
    // Shows the given values and applies them at once.
    void setSettings(Size size, int resizeMode, int sampleRate, Korrin::Conf::ChannelLayout layout);

    // Show one value each; a value missing from its list shows the list's first row ("Custom" for a frame size).
    void selectResolution(int width, int height);
    void selectResizeMode(int mode);
    void selectSampleRate(int rate);
    void selectChannelLayout(Korrin::Conf::ChannelLayout layout);

    // The observed formats, null before setSources.
    const Media::Video* video() const;
    const Media::Audio* audio() const;
    // The proportions that keep-aspect preserves.
    Size referenceSize() const { return reference; }

public slots:
    // Commits the shown values: a width or height still being typed counts.
    void apply();

signals:
    // The frame size just shown.
    void geometryChanged(QPair<int, int> size);

private:
    friend class Ui_ProjectSettingsWidget; // the form connects its controls to the private slots

private slots:
    void displayResolution(int index);
    void widthEdited();
    void heightEdited();
    void showResizeTooltip();
    void updateKeepAspectRatioTooltip();

private:
    template <class T> struct Row
    {
        QString label;
        T value;
    };

    // What the form showed when it was filled from the formats: sizes, and rows of the three choices.
    struct ShownValues
    {
        int width;
        int height;
        int resizeRow;
        int sampleRateRow;
        int channelsRow;
    };

    void fillSettings();
    int fixedWidth(const QString& text) const;
    int fixedHeight(const QString& text) const;

    std::unique_ptr<Ui_ProjectSettingsWidget> form;
    QIntValidator* widthValidator = nullptr;
    QIntValidator* heightValidator = nullptr;
    QVector<Row<Size>> resolutions;
    QVector<Row<int>> resizeModes;
    QVector<Row<int>> sampleRates;
    QVector<Row<Korrin::Conf::ChannelLayout>> channelLayouts;
    int customIndex = -1;
    Size reference { 0, 0 };
    std::optional<ShownValues> shown; // none after setSettings: then every value is written
};
