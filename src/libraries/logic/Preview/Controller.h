// Preview::Controller<T>: shows a transition or a title preset on sample pictures.
//
// Takes every preview record handed over by an add request and gives it an Engine, which owns the record from then
// on. The engine hands the record's sample files to the media controller, builds a small composition of its own
// (an 800 x 450 video format, a default audio format, the whole range [0, D) and one range per opened sample i,
// [40 i, D - 40 (n-1-i)), all at level 0, so neighbouring samples overlap) and hands it to the composition
// controller. The record's `composition` is written only by the engine, on a change of the record: the composition
// once every sample has opened and the target is not null, else null; the target is then bound to the first sample's
// range. A sample that fails to open is logged and the preview never shows. A remove request of the record tears the
// engine down: the record is released, the composition emptied, its members removed and deleted, the composition
// removed and deleted, then the sample files removed (the media controller deletes them).
// Thread: GUI only.
#pragma once

#include "logic/Timeline/Relation.h"

#include "Composition/View.h"
#include "Media/Source.h"
#include "Media/View.h"
#include "Preview/View.h"

#include <QMap>

#include <vector>

namespace Preview {

template <class T> class Controller : public View<T>
{
public:
    class Engine;

    Controller();
    // The providers remove their records before the controller goes; an engine still left is torn down here.
    ~Controller() override;

    const QMap<const Object<T>*, Engine*>& engines() const { return running; }

protected:
    void addRequested(Object<T>* object) override;
    // Requests about a record reach its engine, never the controller.
    void changeRequested(Object<T>*, Object<T>*) override { }
    void removeRequested(Object<T>*) override { }

private:
    friend class Engine;
    QMap<const Object<T>*, Engine*> running;
};

template <class T>
class Controller<T>::Engine : protected Media::View<Media::File>,
                              protected Composition::View,
                              protected Preview::View<T>
{
public:
    explicit Engine(Controller& controller);
    ~Engine() override;

    void init(Object<T>* record);

    const Composition::Object* composition() const { return built; }

protected:
    void fileOpened(const Media::File* file) override;
    void fileFailed(const Media::File* file) override;
    using Media::View<Media::File>::fileOpened;
    using Media::View<Media::File>::fileFailed;

    void addRequested(Object<T>*) override { }
    void changeRequested(Object<T>* owned, Object<T>* value) override;
    void removeRequested(Object<T>* record) override;

private:
    // Every sample has opened and has its range in the composition.
    bool isComplete(const Object<T>& record) const;

    Controller& controller;
    Object<T>* object = nullptr;
    Composition::Object* built = nullptr;
    const Composition::Range* first = nullptr;
    QMap<const Media::File*, Media::Source<Media::Video>*> sources;
    // What the engine owns in the message sense, in order of creation.
    std::vector<Composition::Range*> ranges;
    std::vector<Media::Video*> videos;
    std::vector<Media::Audio*> audios;
    Timeline::Relation<Composition::Range, Media::Source<Media::Video>> pictures;
    Timeline::Relation<Composition::Range, T> targets;
};

extern template class Controller<Transition::Object>;
extern template class Controller<Overlay::Preset>;

} // namespace Preview
