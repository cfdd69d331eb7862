/*
 * Builds the transition scene on the view that the base constructor has made, then hands it to
 * setScene.
 */
#include "TransitionCollectionWidget.h"

#include "TransitionScene.h"

TransitionCollectionWidget::TransitionCollectionWidget(QWidget* parent)
    : CollectionWidget(parent)
    , transitionScene(new TransitionScene(collectionView(), collectionStyle()))
{
    setScene(transitionScene);
}

#include "moc_TransitionCollectionWidget.cpp"
