// EditPanel: the toolbar of edit buttons above the timeline. It splits the selected clips of the project timeline at
// the playback position, turns them by a quarter, deletes them and asks for their properties; the slideshow and
// voice-over buttons only pass their clicks on. Each button carries the availability condition under which the main
// window enables it. It reads and edits the model through its timeline view: a split request to the timeline's owner,
// setter chains of clips and of the timeline. GUI thread only.
#pragma once

#include "Timeline/ClipSet.h"
#include "Timeline/View.h"

#include <QWidget>

#include <memory>

class Ui_EditPanel;

class EditPanel : public QWidget, public Timeline::View
{
    Q_OBJECT

public:
    explicit EditPanel(QWidget* parent = nullptr);
    ~EditPanel() override;

    // Stops observing the timeline shown so far and observes `timeline` (null: none).
    void setTimeline(const Timeline::Object* timeline);

public slots:
    // Asks to split every selected clip, own audio excepted, in which the playback position lies at least
    // Timeline::Clip::MIN_DURATION inside both ends; the request goes out also when none qualifies.
    void splitCurrent();
    // Turns every selected clip by 90 degrees, one change per clip.
    void rotateSelected();
    // Takes the selected clips off the timeline in one change.
    void deleteSelected();
    void showClipSettings();
    void highlightSlideshowButton();
    void clearHighlight();

signals:
    void requestShowInspector(Timeline::ClipSet clips);
    void slideshowMasterRequested();
    void voiceOverRequested(bool on);

protected:
    void changeEvent(QEvent* event) override;
    bool followsClips() const override { return false; }

private:
    // The timeline the panel observes, or null.
    const Timeline::Object* shownTimeline() const;
    void setSlideshowHint(const QString& hint);

    std::unique_ptr<Ui_EditPanel> form;
};
