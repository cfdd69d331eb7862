/*
 * Draws an SVG title by mapping the item's time to a document time and painting the document at
 * that moment. The setters for time, duration, speed and highlight only store values, which the
 * next paint reads. When the document has clipping, a second document holds the clip shapes and is
 * painted after the title at the same time to erase parts of it. Line colours are written into the
 * document itself, while a new size only changes the item's transform.
 */
#include "KQt/Scene/TitleSvgItem.h"

#include "KQt/Scene/SvgDocument.h"

#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>

TitleSvgItem::TitleSvgItem(const QString& svgText)
    : m_svgText(svgText)
    , m_document(std::make_shared<SvgDocument>(svgText))
    , m_lineParams(QBrush(QColor(0, 0, 0, 0)), 50, Qt::DashDotDotLine, Qt::SquareCap, Qt::BevelJoin)
{
    // The title is drawn at an exact time on every paint; a cached picture would show a stale moment.
    setCacheMode(NoCache);
    m_document->prepareAdjustedAttibutes({ QStringLiteral("fill"), QStringLiteral("stroke") });
    if (m_document->hasClipping())
        m_clippingDocument = m_document->makeClippingDocument();
    m_dashPatterns = { { Qt::SolidLine, QStringLiteral("1, 0") }, { Qt::DashLine, QStringLiteral("10, 10") },
        { Qt::DotLine, QStringLiteral("1, 3") }, { Qt::DashDotLine, QStringLiteral("10, 4, 2, 4") } };
}

TitleSvgItem::~TitleSvgItem() = default;

QRectF TitleSvgItem::boundingRect() const
{
    return m_document->bounds();
}

int TitleSvgItem::documentDuration() const
{
    return m_document->animationDurationTotal();
}

int TitleSvgItem::documentFullViewTime() const
{
    return m_document->animationDurationTotal() - m_document->animationConclusionDuration();
}

namespace {
// Milliseconds truncated toward zero and kept within the range of int.
qint64 toMilliseconds(double value)
{
    // Clamped first, because converting a double that is out of the integer's range is undefined.
    return qint64(std::trunc(std::clamp(value, double(INT_MIN), double(INT_MAX))));
}
} // namespace

int TitleSvgItem::documentTime() const
{
    const double speed = m_animationSpeed;
    // At speed 0 (the title editor's speed control reaches it) the title stands still at its start; the stretch
    // below would divide by it.
    if (!(speed > 0) || !std::isfinite(speed))
        return 0;
    // Up to the conversion at the end, all times are item times, so document times are divided by
    // the speed. With a total of 10000, a conclusion of 2000, speed 2 and a duration of 15000, the
    // main part ends at 4000 and the conclusion starts at 14000. Item time 9000 then shows
    // document time 8000, and 14500 shows 9000.
    const qint64 conclusion = toMilliseconds(m_document->animationConclusionDuration() / speed);
    const qint64 mainEnd = toMilliseconds(m_document->animationDurationTotal() / speed) - conclusion;
    // In an item too short for the 1000 ms hold, the conclusion starts later than its length
    // before the end, so the item may end before it has played out.
    const qint64 conclusionStart = std::max<qint64>(m_duration - conclusion, mainEnd + 1000);
    const qint64 t = m_currentTime;
    qint64 u = t;
    if (t >= mainEnd)
        u = t <= conclusionStart ? mainEnd : mainEnd + (t - conclusionStart);
    return int(toMilliseconds(double(u) * speed));
}

void TitleSvgItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const int t = documentTime();
    const QRectF bounds = m_document->bounds();
    // DestinationOut erases whatever its target already holds. On a separate image that is the
    // title alone; painted directly, the clip shapes also erase what the painter's device held
    // beneath them.
    if (m_clippingDocument && m_paintOnImage) {
        if (!m_cachedImage || m_cachedImage->width() != bounds.width() || m_cachedImage->height() != bounds.height())
            m_cachedImage = std::make_shared<QImage>(
                int(bounds.width()), int(bounds.height()), QImage::Format_ARGB32_Premultiplied);
        // The image is reused between paints, so the previous moment has to be cleared.
        m_cachedImage->fill(Qt::transparent);
        QPainter imagePainter(m_cachedImage.get());
        m_document->paint(&imagePainter, t);
        // The clip shapes erase the title, and only the title.
        imagePainter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        m_clippingDocument->paint(&imagePainter, t);
        imagePainter.end();
        painter->drawImage(QPointF(0, 0), *m_cachedImage);
    } else {
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_document->paint(painter, t);
        if (m_clippingDocument) {
            painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
            m_clippingDocument->paint(painter, t);
        }
        painter->restore();
    }

    if (m_stylingObject) {
        painter->save();
        const QPen decoratorPen
            = m_stylingObject->property(m_highlighted ? "decoratorSelectedPen" : "decoratorPen").value<QPen>();
        const QPen strokePen
            = m_stylingObject->property(m_highlighted ? "strokeSelectedPen" : "strokePen").value<QPen>();
        // Drawn one unit inside the bounds, so that the outline of a thin pen does not spill over
        // boundingRect.
        const QRectF frame = boundingRect().adjusted(1, 1, -1, -1);
        painter->setPen(strokePen);
        painter->drawRect(frame);
        painter->setPen(decoratorPen);
        painter->drawRect(frame);
        painter->restore();
    }
}

void TitleSvgItem::setLineParams(QPen pen)
{
    bool changed = false;
    // The comparison includes alpha, so opaque black differs from the transparent black set at
    // construction. The text from name() has no alpha: the document receives only red, green and
    // blue.
    if (pen.color() != m_lineParams.color()) {
        const QString color = pen.color().name();
        m_document->adjustAttribute(QStringLiteral("stroke"), color);
        m_document->adjustAttribute(QStringLiteral("fill"), color);
        changed = true;
    }
    // Width and style do not alter the document here; they are stored and announced by the signal.
    if (pen.width() != m_lineParams.width() || pen.style() != m_lineParams.style())
        changed = true;
    if (!changed)
        return;
    m_lineParams = pen;
    emit documentChanged();
}

void TitleSvgItem::setSize(QSizeF size)
{
    prepareGeometryChange();
    const QRectF bounds = m_document->bounds();
    QTransform t = transform();
    t.scale(size.width() / bounds.width(), size.height() / bounds.height());
    setTransform(t);
    emit geometryChanged();
}
