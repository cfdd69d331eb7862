/*
 * Turns each reported change of a preview output record into hooks for the aspects that differ.
 * The three-argument outputChanged compares the old and new states field by field and calls a hook
 * with the record, which by default passes on to the hook of the same name without arguments. A
 * view derives from the specialization for its medium and overrides the form it needs.
 */
#pragma once

#include "Device/Output.h"
#include "Model/ViewBase.h"

namespace Device {

template <class M> class OutputViewBase : protected Message::View<Output<M>>
{
    SPLICERLY_VIEW_BASE(output, Output<M>)
};

// Only declared here, so naming a view of a record without a specialization as a base does not
// compile.
template <class R> class View;

// Reports which aspect of the video output changed; a new size fires geometryChanged once for both sides.
template <> class View<Output<Media::Video>> : public OutputViewBase<Media::Video>
{
    using Record = Output<Media::Video>;

protected:
    // Both states are dereferenced unchecked, so neither may be null. One update can fire several
    // hooks, playback first.
    void outputChanged(const Record* record, const Record* old, const Record* now) override
    {
        // Compares pointers: a change inside the same playback object goes unreported here.
        if (old->playback != now->playback)
            playbackChanged(record);
        if (old->paddingColor != now->paddingColor)
            paddingChanged(record);
        if (old->width != now->width || old->height != now->height)
            geometryChanged(record);
        if (old->fullScreen != now->fullScreen)
            fullScreenChanged(record);
    }
    using OutputViewBase<Media::Video>::outputChanged;

    // Overriding this form cuts off the one without arguments unless the override calls it.
    virtual void playbackChanged(const Record* record) { playbackChanged(); }
    virtual void paddingChanged(const Record* record) { paddingChanged(); }
    virtual void geometryChanged(const Record* record) { geometryChanged(); }
    virtual void fullScreenChanged(const Record* record) { fullScreenChanged(); }
    virtual void playbackChanged() { }
    virtual void paddingChanged() { }
    virtual void geometryChanged() { }
    virtual void fullScreenChanged() { }
};

template <> class View<Output<Media::Audio>> : public OutputViewBase<Media::Audio>
{
    using Record = Output<Media::Audio>;

protected:
    void outputChanged(const Record* record, const Record* old, const Record* now) override
    {
        if (old->playback != now->playback)
            playbackChanged(record);
        // Exact comparison without tolerance: 0.5 to 0.5001 fires, 0.5 to 0.5 does not.
        if (old->volume != now->volume) // a NaN counts as a change
            volumeChanged(record);
    }
    using OutputViewBase<Media::Audio>::outputChanged;

    virtual void playbackChanged(const Record* record) { playbackChanged(); }
    virtual void volumeChanged(const Record* record) { volumeChanged(); }
    virtual void playbackChanged() { }
    virtual void volumeChanged() { }
};

} // namespace Device
