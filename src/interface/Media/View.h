#pragma once

#include "Media/Audio.h"
#include "Media/File.h"
#include "Media/Video.h"
#include "Model/ViewBase.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Media::Video>;
extern template class Message::View<Media::Audio>;
extern template class Message::View<Media::File>;

namespace Media {

namespace Details {

// The video-format part of a view (see Model/ViewBase.h).
class VideoViewBase : protected Message::View<Media::Video>
{
    SPLICERLY_VIEW_BASE(video, Media::Video)
};

// The audio-format part of a view.
class AudioViewBase : protected Message::View<Media::Audio>
{
    SPLICERLY_VIEW_BASE(audio, Media::Audio)
};

// The file part of a view.
class FileViewBase : protected Message::View<Media::File>
{
    SPLICERLY_VIEW_BASE(file, Media::File)

public:
    // An add chain: the caller fills in the file (`file`, or a new default one) and the chain's end hands it to the
    // owner of new files.
    SetterChain fileAdd(Media::File* file = nullptr) { return SetterChain(this, file, false); }
};

} // namespace Details

// The view that other parts derive from to follow formats and files.
template <class T> class View;

template <> class View<Media::Video> : public Details::VideoViewBase
{
};

template <> class View<Media::Audio> : public Details::AudioViewBase
{
};

// Follows files and reports when one opens, closes or fails. A file it starts to know that is already open (or
// failed) reports fileOpened (or fileFailed) right after fileAdded, and an open file it stops knowing fileClosed.
template <> class View<Media::File> : public Details::FileViewBase
{
protected:
    using Details::FileViewBase::fileChanged;

    // Replaces the pass-on to fileChanged(file): a view of files sees the transitions instead.
    void fileChanged(const Media::File* file, const Media::File* from, const Media::File* to) override
    {
        if (!from->isOpened && to->isOpened)
            fileOpened(file);
        if (from->isOpened && !to->isOpened)
            fileClosed(file);
        if (!from->isFailed && to->isFailed)
            fileFailed(file);
    }

    virtual void fileOpened(const Media::File*) { fileOpened(); }
    virtual void fileClosed(const Media::File*) { fileClosed(); }
    virtual void fileFailed(const Media::File*) { fileFailed(); }
    virtual void fileOpened() { }
    virtual void fileClosed() { }
    virtual void fileFailed() { }
};

} // namespace Media
