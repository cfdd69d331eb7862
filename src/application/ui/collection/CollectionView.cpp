/*
 * Asks for a new grid arrangement after each resize, once the base class has handled it.
 */
#include "CollectionView.h"

CollectionView::CollectionView(QWidget* parent)
    : QGraphicsView(parent)
{ }

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    emit needArrangeItems();
}

#include "moc_CollectionView.cpp"
