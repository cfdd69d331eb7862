#include "widget/MSliderButton.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariant>

namespace {
const char* const StyleTag = "styleTag";

// Page 0 is silence; the four others split 1 ... 100 into quarters, with 100 sharing the top page.
int pageForValue(int value)
{
    if (value <= 0)
        return 0;
    return qMin(value / 25 + 1, 4);
}
} // namespace

MSliderButton::MSliderButton(QWidget* parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Vertical))
    , m_frame(new QFrame(this, Qt::Popup))
    , m_stack(new QStackedWidget(this))
{
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setRange(0, 100);

    m_frame->setObjectName(QStringLiteral("sliderFrame"));
    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 5, 0, 5);
    frameLayout->addStretch();
    frameLayout->addWidget(m_slider);
    frameLayout->addStretch();
    m_frame->hide();

    m_stack->setProperty(StyleTag, QStringLiteral("MSliderButtonMain"));
    for (int page = 0; page < PictureCount; ++page) {
        auto* picture = new QToolButton(m_stack);
        picture->setCheckable(true);
        picture->setFocusPolicy(Qt::NoFocus);
        picture->setProperty(StyleTag, QStringLiteral("MSliderButton%1").arg(page));
        m_stack->addWidget(picture);
        m_pictures[page] = picture;
        connect(picture, &QToolButton::clicked, this, &MSliderButton::showSlider);
    }
    m_stack->setCurrentIndex(PictureCount - 1);

    connect(m_slider, &QSlider::valueChanged, this, &MSliderButton::setValue);
    m_slider->installEventFilter(this);
}

MSliderButton::~MSliderButton()
{
    if (!m_frame->parent())
        delete m_frame; // on top it is a window of its own
}

void MSliderButton::setOnTop(bool on)
{
    if (on == m_onTop)
        return;
    m_onTop = on;
    // A splash-type window may never take the focus under X11 window managers, and the pop-up closes on losing the
    // focus; a frameless tool window that stays on top can take it.
    if (on)
        m_frame->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    else
        m_frame->setParent(this, Qt::Popup);
}

void MSliderButton::setShadow(bool on)
{
    m_shadow = on;
}

void MSliderButton::setButtonState(bool checked)
{
    for (QToolButton* picture : m_pictures)
        picture->setChecked(checked);
}

QSize MSliderButton::sizeHint() const
{
    return m_stack->sizeHint();
}

QSize MSliderButton::minimumSizeHint() const
{
    return m_stack->minimumSizeHint();
}

bool MSliderButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setButtonState(true); // looks pressed while the pop-up is in use
            break;
        case QEvent::FocusOut:
            setButtonState(false);
            m_frame->hide();
            break;
        case QEvent::Hide:
            // X11 closes a popup on a click outside without taking the focus from the slider first.
            setButtonState(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MSliderButton::setValue(int value)
{
    value = qBound(0, value, 100);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(value);
    }
    m_stack->setCurrentIndex(pageForValue(value));
    emit valueChanged(value);
}

void MSliderButton::toggle()
{
    toggle(!m_on);
}

void MSliderButton::toggle(bool on)
{
    if (on) {
        setValue(m_rememberedValue);
    } else {
        m_rememberedValue = m_slider->value();
        setValue(0);
    }
    m_on = on;
    emit toggled(on);
}

void MSliderButton::showSlider()
{
    m_frame->resize(width(), PopupHeight);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    m_frame->move(corner.x(), corner.y() - PopupHeight);
    m_frame->show();
    if (m_onTop)
        m_frame->activateWindow();
    m_slider->setFocus(Qt::OtherFocusReason);
}

void MSliderButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_stack->setGeometry(rect()); // the pictures fill the button
}
