/*
 * Shows a groove from a cached picture and lets child thumbs serve as handles on one value scale.
 * A mouse position becomes a value in pointToValue and goes to the current thumb, or to the
 * default thumb if none is current; moveThumbTo maps a value back to pixels. The default thumb and
 * the slider's own value update each other through a pair of slots, with m_guard stopping the
 * echo. Groove setters only mark the picture as stale, and paintEvent rebuilds it.
 */
#include "widget/MSlider.h"

#include "widget/MSliderThumb.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Everything the base class would paint is made transparent; the thumbs and the groove picture replace it.
const char* const OwnStyleSheet
    = " MSlider                      { background:rgba(0,0,0,0); border:none;                    } "
      " MSlider::handle              { background:rgba(0,0,0,0); border:none;        image:none; } "
      " MSlider::groove              { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::add-page            { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::sub-page            { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::add-page:horizontal { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::sub-page:horizontal { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::add-page:vertical   { background:rgba(0,0,0,0); border:none; border-image:none; } "
      " MSlider::sub-page:vertical   { background:rgba(0,0,0,0); border:none; border-image:none; } ";

// %1: the groove length in pixels, %2: the theme's groove fragment.
const char* const HorizontalGrooveStyle = " QSlider                    { background:rgba(0,0,0,0); } "
                                          " QSlider::groove:horizontal { width:%1; %2 } "
                                          " QSlider::handle:horizontal { image:none; border:none; background:none; } ";
const char* const VerticalGrooveStyle = " QSlider                  { background:rgba(0,0,0,0); } "
                                        " QSlider::groove:vertical { height:%1; %2 } "
                                        " QSlider::handle:vertical { image:none; border:none; background:none; } ";

const QString DefaultThumbName = QStringLiteral("default");
} // namespace

MSlider::MSlider(QWidget* parent)
    : QSlider(Qt::Vertical, parent)
    , m_grooveSlider(new QSlider(parent))
{
    // Showing a parent also shows children that were not hidden explicitly, so this call keeps the
    // helper off the screen.
    m_grooveSlider->hide();
    setStyleSheet(QString::fromLatin1(OwnStyleSheet));
    addThumb(DefaultThumbName);
}

// The groove slider only serves this slider, so it goes with it even though its parent lives on.
MSlider::~MSlider()
{
    // The parent may have deleted the groove slider already; the QPointer is then null, and
    // deleting null does nothing.
    delete m_grooveSlider.data();
}

MSliderThumb* MSlider::addThumb(const QString& name)
{
    // A thumb already registered under this name is deleted here, so pointers to it that callers
    // still hold become invalid.
    removeThumb(name);
    auto* thumb = new MSliderThumb(this);
    thumb->setFocusPolicy(Qt::ClickFocus);
    thumb->setStyleTag(name);
    thumb->show(); // children added to a slider already on screen stay hidden otherwise
    m_thumbs.insert(name, thumb);
    connect(thumb, &MSliderThumb::toggled, this, &MSlider::thumbToggled);
    connect(thumb, &MSliderThumb::dragStarted, this, &MSlider::sliderPressed);
    if (name == DefaultThumbName) {
        m_defaultThumb = thumb;
        connect(thumb, &MSliderThumb::valueChanged, this, &MSlider::defaultSliderValueChanged);
        // This connection belongs to the slider and survives a replaced default thumb, so it must
        // be unique or it would pile up. The connections made from the thumb vanish with it.
        connect(this, &MSlider::valueChanged, this, &MSlider::defaultSliderSetValue, Qt::UniqueConnection);
    }
    connect(thumb, &MSliderThumb::dragFinished, this, &MSlider::sliderReleased);
    return thumb;
}

void MSlider::removeThumb(const QString& name)
{
    // take() yields null for an unknown name, which makes removal of a missing thumb harmless.
    MSliderThumb* thumb = m_thumbs.take(name);
    if (!thumb)
        return;
    if (thumb == m_defaultThumb)
        m_defaultThumb = nullptr;
    // Both shortcuts are cleared before the delete so that no later event reaches a dead thumb.
    // Mouse input then falls back to the default thumb, while wheel events are ignored until a
    // thumb is current again.
    if (thumb == m_currentThumb)
        m_currentThumb = nullptr;
    delete thumb;
}

int MSlider::scaleLength() const
{
    // Zero or negative when the widget is smaller than its two margins.
    return (orientation() == Qt::Horizontal ? width() : height()) - 2 * m_grooveOffset;
}

int MSlider::pointToValue(const QPoint& point) const
{
    // At least 1, because it is the divisor below. With height 212, offset 6 and range 0 to 100
    // the length is 200, so y 56 gives 50 / 200 and value 25. Points beyond either end give the
    // minimum or the maximum.
    const int length = std::max(scaleLength(), 1);
    const int along = (orientation() == Qt::Horizontal ? point.x() : point.y()) - m_grooveOffset;
    const double fraction = double(qBound(0, along, length)) / length;
    return int(minimum() + fraction * (qint64(maximum()) - minimum())); // truncated towards zero
}

void MSlider::moveThumbTo(MSliderThumb* thumb, int value)
{
    // Widened to 64 bits because the span between two ints can exceed an int. An empty range
    // counts as 1 to avoid a division by zero.
    qint64 range = qint64(maximum()) - minimum();
    if (range == 0)
        range = 1;
    // The inverse of pointToValue: over a length of 200 and a range of 0 to 100, value 25 lies 50
    // pixels along the scale. With offset 6 and a pointOffset of 10, the thumb's edge goes to 46.
    const int distance = int(qint64(scaleLength()) * (qint64(value) - minimum()) / range);
    const int edge = distance + m_grooveOffset - thumb->pointOffset();
    if (orientation() == Qt::Horizontal)
        thumb->move(edge, thumb->parentMargin());
    else
        thumb->move(thumb->parentMargin(), edge);
}

void MSlider::updateThumbLayout()
{
    // The map walks in name order and the sort is stable, so among equal zOrders the later name ends on top.
    QList<MSliderThumb*> thumbs = m_thumbs.values();
    std::stable_sort(thumbs.begin(), thumbs.end(),
        [](const MSliderThumb* a, const MSliderThumb* b) { return a->zOrder() < b->zOrder(); });
    // Each raise() puts a thumb above all its siblings, so the last one in the sorted list ends on
    // top.
    for (MSliderThumb* thumb : thumbs)
        thumb->raise();
}

void MSlider::updateBackground()
{
    m_groove = QPixmap(size());
    // A new pixmap has undefined content, and the groove does not cover all of it.
    m_groove.fill(Qt::transparent);
    const bool horizontal = orientation() == Qt::Horizontal;
    m_grooveSlider->setOrientation(orientation());
    m_grooveSlider->setFixedSize(size());
    const QString style = QString::fromLatin1(horizontal ? HorizontalGrooveStyle : VerticalGrooveStyle);
    // Both values are filled in by one call, so a percent sign with a digit inside the groove
    // fragment is not mistaken for a placeholder.
    m_grooveSlider->setStyleSheet(style.arg(QString::number(scaleLength()), m_grooveEmptyStyle));
    m_grooveSlider->render(&m_groove, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    update();
}

void MSlider::setGrooveOffset(int offset)
{
    m_grooveOffset = offset;
    // The groove's length is part of its style sheet, so the cached picture depends on the offset.
    setGrooveDirty();
    updateThumbLayout();
    placeThumbs(); // the scale's ends moved under the thumbs
}

void MSlider::setGrooveEmptyStyle(const QString& style)
{
    m_grooveEmptyStyle = style;
    setGrooveDirty();
}

void MSlider::setGrooveNormalStyle(const QString& style)
{
    m_grooveNormalStyle = style;
    setGrooveDirty();
}

void MSlider::setGrooveSelectedStyle(const QString& style)
{
    m_grooveSelectedStyle = style;
    setGrooveDirty();
}

void MSlider::setGrooveBorderStyle(const QString& style)
{
    m_grooveBorderStyle = style;
    setGrooveDirty();
}

void MSlider::setGrooveDirty()
{
    // The picture is rebuilt at the next paint, so several setters in a row cost one rendering.
    m_grooveDirty = true;
    update();
}

void MSlider::moveCurrentThumbTo(const QPoint& point)
{
    if (MSliderThumb* thumb = m_currentThumb ? m_currentThumb : m_defaultThumb)
        thumb->setValue(pointToValue(point));
}

void MSlider::mousePressEvent(QMouseEvent* event)
{
    // The base class handler is not called, so QSlider's own handle dragging stays out of play.
    // sliderPressed goes out before the value moves, so listeners know of the press before they
    // see a change.
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        emit sliderPressed();
        moveCurrentThumbTo(event->localPos().toPoint());
    }
    event->accept();
}

void MSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        moveCurrentThumbTo(event->localPos().toPoint());
    event->accept();
}

void MSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends the drag; releasing another one leaves m_pressed as it is.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        emit sliderReleased();
    }
    event->accept();
}

void MSlider::wheelEvent(QWheelEvent* event)
{
    // An ignored event goes on to the parent, which may scroll instead.
    if (!m_currentThumb) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    // The horizontal delta counts only when there is no vertical one, as with a tilted wheel.
    m_currentThumb->step(delta.y() != 0 ? delta.y() : delta.x());
    event->accept();
}

void MSlider::keyPressEvent(QKeyEvent* event)
{
    int factor = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        // The same amount as one notch of a common mouse wheel, so keys and wheel share the
        // thumb's step().
        factor = 120;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        factor = -120;
        break;
    default:
        // Keys such as Home and Page Up change the slider's own value here; the default thumb
        // follows through valueChanged.
        QSlider::keyPressEvent(event);
        return;
    }
    if (m_currentThumb)
        m_currentThumb->step(factor);
    event->accept();
}

void MSlider::paintEvent(QPaintEvent* event)
{
    // The picture is stale after a style or offset change, a resize, or a change of range or
    // value. The groove slider is brought in step first, since updateBackground renders it in its
    // present state.
    bool due = m_grooveDirty || m_groove.size() != size();
    if (minimum() != m_grooveSlider->minimum() || maximum() != m_grooveSlider->maximum()) {
        m_grooveSlider->setRange(minimum(), maximum());
        due = true;
    }
    if (value() != m_grooveSlider->value()) {
        m_grooveSlider->setValue(value());
        due = true;
    }
    if (due) {
        updateBackground();
        m_grooveDirty = false;
    }
    {
        // The block ends this painter before the base class opens its own on the same widget.
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_groove);
    }
    QSlider::paintEvent(event);
}

void MSlider::resizeEvent(QResizeEvent* event)
{
    QSlider::resizeEvent(event);
    placeThumbs();
}

void MSlider::sliderChange(SliderChange change)
{
    QSlider::sliderChange(change);
    // Positions depend on the range as much as on the size.
    if (change == SliderRangeChange)
        placeThumbs();
}

void MSlider::placeThumbs()
{
    for (MSliderThumb* thumb : qAsConst(m_thumbs)) {
        // The values are written back unchanged to renew the positions. Blocked signals keep this
        // from reaching defaultSliderValueChanged and other listeners.
        const QSignalBlocker blocker(thumb);
        thumb->setValue(thumb->value());
    }
}

void MSlider::thumbToggled(bool flag)
{
    if (m_guard)
        return;
    // Unchecking the other thumbs makes them report toggled as well; the guard turns those nested
    // calls away, so only the first sender decides which thumb is current.
    m_guard = true;
    auto* sender = qobject_cast<MSliderThumb*>(QObject::sender());
    for (MSliderThumb* thumb : qAsConst(m_thumbs)) {
        if (thumb != sender && thumb->isChecked())
            thumb->setChecked(false);
    }
    // When the sender was switched off, wheel and keys go to the default thumb.
    m_currentThumb = flag ? sender : m_defaultThumb;
    m_guard = false;
}

void MSlider::defaultSliderSetValue(int value)
{
    if (m_guard || !m_defaultThumb)
        return;
    // While this is set, a change reported by the thumb is not written back to the slider.
    m_guard = true;
    m_defaultThumb->setValue(value);
    m_guard = false;
}

void MSlider::defaultSliderValueChanged(int value)
{
    if (m_guard)
        return;
    // The slider's valueChanged also calls defaultSliderSetValue, which returns at once while the
    // guard is up.
    m_guard = true;
    QAbstractSlider::setValue(value);
    emit valueChanged(value);
    m_guard = false;
}
