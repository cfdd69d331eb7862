/*
 * Keeps the full text in m_originalText and gives QLabel a version cut to the current width.
 * Changes of text, eliding or size all go through updateShownText, which sets the shown text and
 * the tooltip together.
 */
#include "widget/MLabel.h"

#include <QMouseEvent>

namespace {
// The full text is embedded as left-to-right so that it reads the same whatever the surrounding layout direction.
const QChar LeftToRightEmbedding(0x202A);
const QChar PopDirectionalFormatting(0x202C);
} // namespace

const std::string MLabel::CLICKABLE = "clickable";

MLabel::MLabel(QWidget* parent)
    : QLabel(parent)
    , m_originalText(QStringLiteral("MLabel"))
{
    QLabel::setText(m_originalText);
}

QString MLabel::originalText() const
{
    // The constructor's initial text carries no marks and is returned as it stands.
    if (m_originalText.isEmpty() || !m_originalText.startsWith(LeftToRightEmbedding))
        return m_originalText;
    QString text = m_originalText;
    text.remove(LeftToRightEmbedding);
    text.remove(PopDirectionalFormatting);
    return text;
}

void MLabel::setOriginalText(const QString& text)
{
    if (text == originalText())
        return;
    // The marks are stored with the text, so comparisons with callers' strings must go through
    // originalText().
    m_originalText = LeftToRightEmbedding + text + PopDirectionalFormatting;
    updateShownText();
    emit originalTextChanged(text);
}

void MLabel::setEliding(bool eliding)
{
    if (eliding == m_eliding)
        return;
    m_eliding = eliding;
    updateShownText();
}

void MLabel::setClickable(bool clickable)
{
    m_clickable = clickable;
}

void MLabel::mousePressEvent(QMouseEvent* event)
{
    // Reported on the press, for any mouse button, without waiting for the release.
    if (m_clickable)
        emit clicked();
    QLabel::mousePressEvent(event);
}

void MLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void MLabel::updateShownText()
{
    if (!m_eliding) {
        QLabel::setText(m_originalText);
        setToolTip(QString());
        return;
    }
    // The frame takes its width on both sides: a label 100 wide with a frame of 2 leaves 96 for
    // the text.
    const QString shown = fontMetrics().elidedText(m_originalText, Qt::ElideRight, width() - 2 * frameWidth());
    QLabel::setText(shown);
    setToolTip(shown == m_originalText ? QString() : m_originalText);
}
