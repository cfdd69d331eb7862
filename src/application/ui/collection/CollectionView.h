// CollectionView: the graphics view of a collection panel's grid. It carries the grid's look as style-sheet
// properties (qproperty-<name>), which the scene and its tiles read through CollectionStyle, and asks for a new
// arrangement (needArrangeItems) whenever it is resized or one of them is set. It holds no values of its own: the
// sizes are 0 and the colours invalid until the style sheet sets them. GUI thread only.
#pragma once

#include "CollectionStyle.h"

#include <QGraphicsView>

class CollectionView : public QGraphicsView, public CollectionStyle
{
    Q_OBJECT
    Q_PROPERTY(int previewWidth READ previewWidth WRITE setPreviewWidth)
    Q_PROPERTY(int previewHeight READ previewHeight WRITE setPreviewHeight)
    Q_PROPERTY(int textStrings READ textStrings WRITE setTextStrings)
    Q_PROPERTY(int textSpacing READ textSpacing WRITE setTextSpacing)
    Q_PROPERTY(int verticalSpacing READ verticalSpacing WRITE setVerticalSpacing)
    Q_PROPERTY(int horisontalSpacing READ horisontalSpacing WRITE setHorisontalSpacing)
    Q_PROPERTY(int contentBorder READ contentBorder WRITE setContentBorder)
    Q_PROPERTY(QColor textNormalColor READ textNormalColor WRITE setTextNormalColor)
    Q_PROPERTY(QColor textHoverColor READ textHoverColor WRITE setTextHoverColor)
    Q_PROPERTY(QColor textPressedColor READ textPressedColor WRITE setTextPressedColor)

public:
    explicit CollectionView(QWidget* parent = nullptr);

    int previewWidth() const override { return m_previewWidth; }
    int previewHeight() const override { return m_previewHeight; }
    int textStrings() const override { return m_textStrings; }
    int textSpacing() const override { return m_textSpacing; }
    int verticalSpacing() const override { return m_verticalSpacing; }
    int horisontalSpacing() const override { return m_horisontalSpacing; }
    int contentBorder() const override { return m_contentBorder; }
    QColor textNormalColor() const override { return m_textNormalColor; }
    QColor textHoverColor() const override { return m_textHoverColor; }
    QColor textPressedColor() const override { return m_textPressedColor; }

    void setPreviewWidth(int value) { store(m_previewWidth, value); }
    void setPreviewHeight(int value) { store(m_previewHeight, value); }
    void setTextStrings(int value) { store(m_textStrings, value); }
    void setTextSpacing(int value) { store(m_textSpacing, value); }
    void setVerticalSpacing(int value) { store(m_verticalSpacing, value); }
    void setHorisontalSpacing(int value) { store(m_horisontalSpacing, value); }
    void setContentBorder(int value) { store(m_contentBorder, value); }
    void setTextNormalColor(const QColor& value) { store(m_textNormalColor, value); }
    void setTextHoverColor(const QColor& value) { store(m_textHoverColor, value); }
    void setTextPressedColor(const QColor& value) { store(m_textPressedColor, value); }

signals:
    void needArrangeItems();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    template <class V> void store(V& field, const V& value)
    {
        field = value;
        emit needArrangeItems();
    }

    int m_previewWidth = 0;
    int m_previewHeight = 0;
    int m_textStrings = 0;
    int m_textSpacing = 0;
    int m_verticalSpacing = 0;
    int m_horisontalSpacing = 0;
    int m_contentBorder = 0;
    QColor m_textNormalColor;
    QColor m_textHoverColor;
    QColor m_textPressedColor;
};
