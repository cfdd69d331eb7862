#include "logic/Composition/GraphicsSceneOverlay.h"

#include "Korrin/Core/Statistic.h"

#include <QGraphicsItem>
#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <limits>

namespace Korrin {
namespace Proc {

namespace {

// Pictures carry 96 dpi, like every picture of the title layer.
constexpr int DotsPerMetre = 3780;

void registerMetaTypes()
{
    qRegisterMetaType<long long>("avTime");
    qRegisterMetaType<QImage*>("QImage*");
    qRegisterMetaType<QGraphicsItem*>("QGraphicsItem*");
    qRegisterMetaType<GraphicsSceneRenderer::Configurator>("GraphicsSceneRenderer::Configurator");
}

// Milliseconds of a frame time, truncated toward zero, within the range of the time line's clock.
int toMilliseconds(avTime timeStamp)
{
    const long long ms = timeStamp / 1000;
    if (ms > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (ms < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(ms);
}

} // namespace

GraphicsSceneRenderer::GraphicsSceneRenderer(QObject* parent)
    : QObject(parent)
{
    registerMetaTypes();
}

GraphicsSceneRenderer::~GraphicsSceneRenderer()
{
    clear();
}

void GraphicsSceneRenderer::setScene(QGraphicsScene* scene)
{
    delete m_scene;
    m_scene = scene;
}

void GraphicsSceneRenderer::setTimeline(QTimeLine* timeline)
{
    delete m_timeline;
    m_timeline = timeline;
}

void GraphicsSceneRenderer::addSceneObject(QObject* object)
{
    m_sceneObjects.append(object);
}

void GraphicsSceneRenderer::configure(Configurator config)
{
    clear();
    if (config)
        config(this);
}

bool GraphicsSceneRenderer::render(avTime timeStamp, QImage* outputImage)
{
    if (!m_scene || !outputImage)
        return false;
    if (m_timeline)
        m_timeline->setCurrentTime(toMilliseconds(timeStamp));
    const QRectF target(0, 0, outputImage->width(), outputImage->height());
    if (!showsIn(target))
        return false;
    outputImage->fill(Qt::transparent);
    m_painter.begin(outputImage);
    m_painter.setRenderHints(m_hints);
    m_scene->render(&m_painter, target, target, Qt::KeepAspectRatio);
    m_painter.end();
    return true;
}

bool GraphicsSceneRenderer::showsIn(const QRectF& target) const
{
    // Titles out of their range are hidden (or faded out) by the time line, not taken out of the scene.
    const QList<QGraphicsItem*> items = m_scene->items();
    return std::any_of(items.begin(), items.end(), [&target](const QGraphicsItem* item) {
        return item->isVisible() && item->effectiveOpacity() > 0 && target.intersects(item->sceneBoundingRect());
    });
}

void GraphicsSceneRenderer::clear()
{
    qDeleteAll(m_sceneObjects);
    m_sceneObjects.clear();
    delete m_scene;
    m_scene = nullptr;
    delete m_timeline;
    m_timeline = nullptr;
}

GraphicsSceneOverlay::GraphicsSceneOverlay()
{
    m_thread.setObjectName(QStringLiteral("title-overlay"));
    m_renderer.moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
    Reset();
}

GraphicsSceneOverlay::~GraphicsSceneOverlay()
{
    // The scene and its items belong to the render thread: they go there, before it ends.
    QMetaObject::invokeMethod(&m_renderer, "clear", Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_lastPicture.reset();
}

long GraphicsSceneOverlay::Release() const
{
    const long remaining = m_refCount.Release();
    if (remaining == 0)
        delete this;
    return remaining;
}

void GraphicsSceneOverlay::Configure(GraphicsSceneRenderer::Configurator config)
{
    QMetaObject::invokeMethod(
        &m_renderer, "configure", Qt::BlockingQueuedConnection, Q_ARG(GraphicsSceneRenderer::Configurator, config));
}

void GraphicsSceneOverlay::SetRenderHints(QPainter::RenderHints hints)
{
    // Read by the render thread only while a caller sleeps in a blocking call, so no call is drawing meanwhile.
    QMetaObject::invokeMethod(
        &m_renderer, [this, hints] { m_renderer.setRenderHints(hints); }, Qt::BlockingQueuedConnection);
}

void GraphicsSceneOverlay::Reset()
{
    m_lastPicture.reset();
}

Core::Statistic GraphicsSceneOverlay::GetStatistic() const
{
    return Core::MakeStatistics("GetStatistic", m_statValue, m_pictureCount);
}

boost::intrusive_ptr<IDataVideo> GraphicsSceneOverlay::GetPicture(
    long long time, const Conf::FrameInfo& frameInfo, CropInfo&)
{
    Reset();
    // The memory of pictures the stream has let go is used again: new memory would cost more than the drawing.
    const boost::intrusive_ptr<IDataVideo> picture
        = m_pictures.Create(AV_PIX_FMT_BGRA, static_cast<int>(frameInfo.width), static_cast<int>(frameInfo.height),
            static_cast<int>(frameInfo.aspectX), static_cast<int>(frameInfo.aspectY));
    QImage image(picture->GetData(0), static_cast<int>(frameInfo.width), static_cast<int>(frameInfo.height),
        picture->GetLineSize(0), QImage::Format_ARGB32);
    image.setDotsPerMeterX(DotsPerMetre);
    image.setDotsPerMeterY(DotsPerMetre);
    bool drawn = false;
    QMetaObject::invokeMethod(&m_renderer, "render", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, drawn),
        Q_ARG(avTime, time), Q_ARG(QImage*, &image));
    ++m_pictureCount;
    if (!drawn)
        return nullptr;
    m_lastPicture = picture;
    return picture;
}

} // namespace Proc
} // namespace Korrin

#include "moc_GraphicsSceneOverlay.cpp"
