// The graphics view on the player's title-editing page. It shows the scene of the scene wrapper it shares with the
// title editor, fitted to the project's frame (the observed Media::Video), paints the wrapper's background picture
// (the snapshot under the title) and tells the wrapper the view scale, so that edit handles keep one size on screen.
// Its edit mode is on while the wrapper holds items. It carries the pens with which the scene library's decorators and
// title items draw their frames, as style-sheet properties. The scene wrapper and its scene belong to its creator.
// GUI thread only.
#pragma once

#include "Media/View.h"

#include "KQt/Scene/SceneHelper.h"

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPen>
#include <QPixmap>
#include <QPointer>

class PlayerSceneView : public QGraphicsView, public Media::Details::VideoViewBase
{
    Q_OBJECT
    Q_PROPERTY(QColor decoratorPenColor READ decoratorPenColor WRITE setDecoratorPenColor
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor decoratorSelectedPenColor READ decoratorSelectedPenColor WRITE setDecoratorSelectedPenColor
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor strokeSelectedColor READ strokeSelectedColor WRITE setStrokeSelectedColor
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QPen decoratorPen READ decoratorPen WRITE setDecoratorPen DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QPen decoratorSelectedPen READ decoratorSelectedPen WRITE setDecoratorSelectedPen
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QPen strokePen READ strokePen WRITE setStrokePen DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QPen strokeSelectedPen READ strokeSelectedPen WRITE setStrokeSelectedPen
            DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit PlayerSceneView(QWidget* parent = nullptr);
    ~PlayerSceneView() override;

    void setSceneHelper(SceneHelper* helper);
    SceneHelper* sceneHelper() const { return m_helper; }
    // The frame the scene is fitted to: the first video the view knows.
    void setVideo(const Media::Video* video);

    bool editMode() const { return m_editMode; }
    void setEditMode(bool mode);
    bool isEditInProgress() const;
    const QPixmap& background() const { return m_background; }

    QColor decoratorPenColor() const { return m_decoratorPen.color(); }
    void setDecoratorPenColor(const QColor& color) { m_decoratorPen = framePen(color); }
    QColor decoratorSelectedPenColor() const { return m_decoratorSelectedPen.color(); }
    void setDecoratorSelectedPenColor(const QColor& color) { m_decoratorSelectedPen = framePen(color); }
    QColor strokeColor() const { return m_strokePen.color(); }
    void setStrokeColor(const QColor& color) { setStrokePenColor(m_strokePen, color); }
    QColor strokeSelectedColor() const { return m_strokeSelectedPen.color(); }
    void setStrokeSelectedColor(const QColor& color) { setStrokePenColor(m_strokeSelectedPen, color); }
    QPen decoratorPen() const { return m_decoratorPen; }
    void setDecoratorPen(const QPen& pen) { m_decoratorPen = pen; }
    QPen decoratorSelectedPen() const { return m_decoratorSelectedPen; }
    void setDecoratorSelectedPen(const QPen& pen) { m_decoratorSelectedPen = pen; }
    QPen strokePen() const { return m_strokePen; }
    void setStrokePen(const QPen& pen) { m_strokePen = pen; }
    QPen strokeSelectedPen() const { return m_strokeSelectedPen; }
    void setStrokeSelectedPen(const QPen& pen) { m_strokeSelectedPen = pen; }

signals:
    void editModeChanged(bool mode);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void videoChanged(const Media::Video* video, const Media::Video* old) override;
    using Media::Details::VideoViewBase::videoChanged;

private slots:
    void updateView();
    void setBackground(QPixmap pixmap);
    void updateBackground();
    void onSceneChanged();

private:
    static QPen framePen(const QColor& color);
    static void setStrokePenColor(QPen& pen, const QColor& color);
    const Media::Video* video() const;
    QPixmap scaledToFrame(const QPixmap& pixmap) const;

    QPointer<SceneHelper> m_helper;
    QPixmap m_background;
    bool m_editMode = false;
    QPen m_decoratorPen;
    QPen m_decoratorSelectedPen;
    QPen m_strokePen;
    QPen m_strokeSelectedPen;
};
