/*
 * Fits a graphics scene to the frame size of an observed video and paints a picture behind its
 * items. A new helper, a resize or a changed video record leads to updateView, which sets the
 * scene rectangle, the zoom and the scale passed to the helper. The picture is stored already
 * scaled to the frame, so scene coordinates double as its pixel coordinates when it is drawn.
 * Without a helper, or a video of positive size, nothing is fitted.
 */
#include "PlayerSceneView.h"

#include "KQt/Scene/SceneHelper.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTimer>

#include <algorithm>

PlayerSceneView::PlayerSceneView(QWidget* parent)
    : Message::Details::Agent("PlayerSceneView", true)
    , QGraphicsView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    updateView();
}

PlayerSceneView::~PlayerSceneView() = default;

QPen PlayerSceneView::framePen(const QColor& color)
{
    QPen pen(color, 2, Qt::DashLine);
    // Cosmetic, so the width of 2 counts in device pixels and does not change with the zoom that
    // updateView sets.
    pen.setCosmetic(true);
    return pen;
}

void PlayerSceneView::setStrokePenColor(QPen& pen, const QColor& color)
{
    // Changes the pen in place, so a line style set through the pen property outlives a change of
    // colour; framePen builds a new dashed pen instead.
    pen.setWidth(2);
    pen.setColor(color);
    pen.setCosmetic(true);
}

const Media::Video* PlayerSceneView::video() const
{
    const auto& known = Message::View<Media::Video>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void PlayerSceneView::setSceneHelper(SceneHelper* helper)
{
    // The old helper can outlive its use here; still connected, its items would go on switching
    // this view's edit mode.
    if (m_helper)
        m_helper->disconnect(this);
    m_helper = helper;
    setScene(helper ? helper->scene() : nullptr);
    updateView();
    if (helper) {
        connect(helper, &SceneHelper::sceneBackgroundChanged, this, &PlayerSceneView::setBackground);
        connect(helper, &SceneHelper::itemAdded, this, &PlayerSceneView::onSceneChanged);
        connect(helper, &SceneHelper::itemRemoved, this, &PlayerSceneView::onSceneChanged);
        connect(helper, &SceneHelper::sceneCleared, this, &PlayerSceneView::onSceneChanged);
    }
}

void PlayerSceneView::setVideo(const Media::Video* video)
{
    if (video)
        videoObserve(video);
}

void PlayerSceneView::setEditMode(bool mode)
{
    if (mode == m_editMode)
        return;
    m_editMode = mode;
    emit editModeChanged(mode);
}

bool PlayerSceneView::isEditInProgress() const
{
    return m_helper && m_helper->hasItems();
}

void PlayerSceneView::updateView()
{
    const Media::Video* frame = video();
    if (!frame || !m_helper || frame->width <= 0 || frame->height <= 0)
        return;
    const QRectF rect(0, 0, frame->width, frame->height);
    m_helper->scene()->setSceneRect(rect);
    setSceneRect(rect);
    // Fitted exactly (QGraphicsView::fitInView keeps a margin of its own), keeping the aspect ratio.
    const QRectF area = viewport()->rect();
    // The smaller ratio lets the whole frame fit: 1920 x 1080 in a 960 x 600 viewport gives
    // min(0.5, 0.556) = 0.5.
    const double fit = std::min(area.width() / rect.width(), area.height() / rect.height());
    if (fit > 0)
        setTransform(QTransform::fromScale(fit, fit));
    centerOn(rect.center());
    const QRectF unit = transform().mapRect(QRectF(0, 0, 1, 1));
    if (unit.width() <= 0 || unit.height() <= 0)
        return;
    // Scene units per screen pixel, the inverse of the zoom: at 0.5 the helper gets 2.
    m_helper->setViewScale(std::min(1.0 / unit.width(), 1.0 / unit.height()));
}

QPixmap PlayerSceneView::scaledToFrame(const QPixmap& pixmap) const
{
    const Media::Video* frame = video();
    if (!frame || pixmap.isNull())
        return pixmap;
    return pixmap.scaled(frame->width, frame->height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PlayerSceneView::setBackground(QPixmap pixmap)
{
    m_background = scaledToFrame(pixmap);
    viewport()->update();
}

void PlayerSceneView::updateBackground()
{
    if (m_helper && !m_helper->sceneBackground().isNull())
        m_background = scaledToFrame(m_helper->sceneBackground());
    updateView();
}

void PlayerSceneView::onSceneChanged()
{
    // Edit mode follows from whether items remain; setEditMode drops repeats, so a second item
    // emits no further signal.
    setEditMode(isEditInProgress());
}

void PlayerSceneView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateView();
}

void PlayerSceneView::drawBackground(QPainter* painter, const QRectF& rect)
{
    if (!m_background.isNull())
        painter->drawPixmap(rect, m_background, rect);
}

void PlayerSceneView::videoChanged(const Media::Video* video, const Media::Video* old)
{
    if (video != this->video())
        return;
    // A picture that already has the frame's size needs only a new fit. Otherwise it is scaled
    // again from the helper's original once control returns to the event loop.
    if (old->resizeMode == video->resizeMode && m_background.size() == QSize(video->width, video->height))
        updateView();
    else
        QTimer::singleShot(0, this, &PlayerSceneView::updateBackground);
}

#include "moc_PlayerSceneView.cpp"
