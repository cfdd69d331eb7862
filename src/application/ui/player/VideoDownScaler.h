// The preview's video format: one Media::Video record that the down-scaler keeps in the shown composition's output
// videos, so that the composition builds a stream in it for the player. It follows the composition's main video
// format, fitted inside 800 x 600 and never enlarged, in square pixels; its frame rate stays 25/1. Only the
// down-scaler changes it. GUI thread only.
#pragma once

#include "PlayerControlPanel.h"

#include "Composition/View.h"

class PlayerControlPanel::VideoDownScaler : public Composition::View
{
public:
    VideoDownScaler();
    ~VideoDownScaler() override;

    // Moves the preview format to another composition's output videos, or out of them when null.
    void setComposition(const Composition::Object* composition);
    const Media::Video& format() const { return m_format; }

protected:
    void videoChanged(const Composition::Object* composition) override;
    void compositionRemoved(const Composition::Object* composition) override;
    using Composition::View::videoChanged;

private:
    void rescale();

    Media::Video m_format;
    const Composition::Object* m_composition = nullptr;
};
