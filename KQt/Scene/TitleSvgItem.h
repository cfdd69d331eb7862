#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsSvgItem>
#include <QImage>
#include <QMap>
#include <QPen>

#include <memory>

class SvgDocument;

// Shows an animated SVG title at its current time. The item stretches its own time: the main part plays, the final
// state is held (at least 1000 ms), and the conclusion plays at the end of the item's duration. Drawn by one thread
// at a time: the GUI thread in the editor, the overlay's render thread when titles become video frames.
class KQTSCENE_EXPORT TitleSvgItem : public QGraphicsSvgItem
{
    Q_OBJECT
    Q_PROPERTY(int currentTime READ currentTime WRITE setCurrentTime)
public:
    explicit TitleSvgItem(const QString& svgText);
    ~TitleSvgItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return UserType + 1; }

    int currentTime() const { return m_currentTime; }
    int duration() const { return m_duration; }
    void setDuration(int duration) { m_duration = duration; }
    double animationSpeed() const { return m_animationSpeed; }
    void setAnimationSpeed(double speed) { m_animationSpeed = speed; }
    bool paintOnImage() const { return m_paintOnImage; }
    void setPaintOnImage(bool on) { m_paintOnImage = on; }
    int documentDuration() const;
    // The moment at which the title is fully shown: the total duration without the conclusion.
    int documentFullViewTime() const;
    // The document time shown at the current item time.
    int documentTime() const;
    QPen lineParams() const { return m_lineParams; }
    void setLineParams(QPen pen);
    QString toSvgText() const { return m_svgText; }
    QObject* stylingObject() const { return m_stylingObject; }
    void setStylingObject(QObject* object) { m_stylingObject = object; }
    bool highlighted() const { return m_highlighted; }

public slots:
    void setSize(QSizeF size);
    void setCurrentTime(int time) { m_currentTime = time; }
    void setHighlight(bool on) { m_highlighted = on; }

signals:
    void geometryChanged();
    void documentChanged();

private:
    QString m_svgText;
    std::shared_ptr<SvgDocument> m_document;
    std::shared_ptr<SvgDocument> m_clippingDocument;
    int m_currentTime = 0;
    int m_duration = 0;
    double m_animationSpeed = 1.0;
    QPen m_lineParams;
    bool m_paintOnImage = false;
    std::shared_ptr<QImage> m_cachedImage;
    QObject* m_stylingObject = nullptr;
    bool m_highlighted = false;
    // Dash patterns per pen style, kept for callers that want the pen's pattern as SVG text.
    QMap<Qt::PenStyle, QString> m_dashPatterns;
};
