#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTest>

// A shown graphics view (offscreen platform) whose scene coordinates equal viewport pixels at zoom 1, and mouse
// gestures synthesized at scene points.
class DecoratorStage
{
public:
    DecoratorStage()
        : scene(0, 0, 600, 400)
        , view(&scene)
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(600, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        (void)QTest::qWaitForWindowExposed(&view);
    }

    QPoint at(const QPointF& scenePoint) const { return view.viewport()->mapTo(&view, view.mapFromScene(scenePoint)); }

    // The cursor follows each press, as a hand's would.
    void press(const QPointF& p) { pressWithPointerAt(p, p); }
    // A press at `p` taken by the program when the pointer is at `pointer` already, as after a quick hand's press.
    void pressWithPointerAt(const QPointF& p, const QPointF& pointer)
    {
        QCursor::setPos(view.mapToGlobal(at(pointer)));
        QTest::mousePress(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p));
    }
    void moveTo(const QPointF& p) { QTest::mouseMove(view.windowHandle(), at(p)); }
    void release(const QPointF& p) { QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        moveTo(to);
        release(to);
    }
    void doubleClick(const QPointF& p)
    {
        QCursor::setPos(view.mapToGlobal(at(p)));
        QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, Qt::NoModifier, at(p));
    }

    QGraphicsScene scene;
    QGraphicsView view;
};

// A stand-in title item: takes sizes, edit requests and highlights by slot, and reports its geometry.
class Box : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit Box(QSizeF size)
        : m_size(size)
    {
        setFlag(ItemIsFocusable);
    }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), Qt::red);
    }

    QList<QSizeF> sizes;
    QList<QPointF> editPoints;
    QList<bool> highlights;

public slots:
    void setSize(QSizeF size)
    {
        prepareGeometryChange();
        m_size = size;
        sizes << size;
        emit geometryChanged();
    }
    void setEditable(bool, QPointF pos) { editPoints << pos; }
    void setHighlight(bool on) { highlights << on; }

signals:
    void geometryChanged();

private:
    QSizeF m_size;
};
