// The title overlay of a composed video stream: a graphics scene drawn, for each frame's time, into a transparent
// picture of the frame's size that the processing library lays over the frame.
//
// The scene, its items and its time line live on the overlay's own render thread, inside a GraphicsSceneRenderer that
// lives there too. Every other thread reaches the renderer through blocking queued calls: the caller sleeps until the
// render thread has run them, one at a time in the order they were posted. So frames are drawn on whatever thread
// reads them without waiting for the GUI thread, and the GUI thread may read a composed frame itself. Nothing may
// call GetPicture, Configure or the destructor on the render thread.
// Held only through intrusive pointers: the video engine keeps one reference, the overlay filter another.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/PicturePool.h"

#include <QGraphicsScene>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QTimeLine>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

class QImage;

namespace Korrin {
namespace Proc {

using avTime = long long;

// Owns the scene, its time line and further objects made for it; lives on the render thread.
class GraphicsSceneRenderer : public QObject
{
    Q_OBJECT

public:
    // Builds the renderer's content on the render thread: the objects it makes have the renderer as their parent and
    // are handed over with setScene, setTimeline and addSceneObject.
    using Configurator = boost::function<void(GraphicsSceneRenderer*)>;

    explicit GraphicsSceneRenderer(QObject* parent = nullptr);
    ~GraphicsSceneRenderer() override;

    // Each deletes what it held and takes the new object.
    void setScene(QGraphicsScene* scene);
    void setTimeline(QTimeLine* timeline);
    void addSceneObject(QObject* object);
    QGraphicsScene* scene() const { return m_scene; }
    QTimeLine* timeline() const { return m_timeline; }

    void setRenderHints(QPainter::RenderHints hints) { m_hints = hints; }

public slots:
    void configure(GraphicsSceneRenderer::Configurator config);
    // Puts the time line at the time (µs) and, when some item shown then reaches into the image, makes the image
    // transparent and draws the scene into it, one scene unit to one pixel. False, the image untouched, when
    // nothing shows in it (no scene, no item there, or its items hidden or wholly transparent at that time).
    bool render(avTime timeStamp, QImage* outputImage);
    void clear();

private:
    // Whether some item shown at the time line's time reaches into the target.
    bool showsIn(const QRectF& target) const;

    QPainter m_painter;
    QGraphicsScene* m_scene = nullptr;
    QTimeLine* m_timeline = nullptr;
    QList<QObject*> m_sceneObjects;
    QPainter::RenderHints m_hints;
};

class GraphicsSceneOverlay : public QObject, public IOverlayProvider
{
    Q_OBJECT

public:
    GraphicsSceneOverlay();
    ~GraphicsSceneOverlay() override;
    GraphicsSceneOverlay(const GraphicsSceneOverlay&) = delete;
    GraphicsSceneOverlay& operator=(const GraphicsSceneOverlay&) = delete;

    // Clears the previous content and runs the configurator on the render thread; returns when it has run.
    void Configure(GraphicsSceneRenderer::Configurator config);
    // The hints the painter draws with from the next picture on.
    void SetRenderHints(QPainter::RenderHints hints);

    long AddRef() const override { return m_refCount.AddRef(); }
    long GetRefCount() const override { return m_refCount.GetRefCount(); }
    long Release() const override;
    void Reset() override;
    Core::Statistic GetStatistic() const override;
    // A new BGRA picture (straight alpha) of the frame's size with the scene drawn at `time` µs, transparent where
    // nothing is drawn; null when nothing of the scene shows in the frame then (most frames of a project have no
    // title over them), so that the frame passes unchanged. `crop` is left as it is.
    boost::intrusive_ptr<IDataVideo> GetPicture(
        long long time, const Conf::FrameInfo& frameInfo, CropInfo& crop) override;

private:
    RefCountImpl m_refCount;
    GraphicsSceneRenderer m_renderer;
    QThread m_thread;
    PicturePool m_pictures;
    boost::intrusive_ptr<IDataVideo> m_lastPicture;
    long long m_statValue = 0;
    unsigned long long m_pictureCount = 0;
};

} // namespace Proc
} // namespace Korrin

Q_DECLARE_METATYPE(Korrin::Proc::GraphicsSceneRenderer::Configurator)
