/*
 * Builds the title scene on the base panel's view, then hands it over through setScene.
 */
#include "TitleCollectionWidget.h"

#include "TitleScene.h"

TitleCollectionWidget::TitleCollectionWidget(QWidget* parent)
    : CollectionWidget(parent)
    , titleScene(new TitleScene(collectionView(), collectionStyle()))
{
    setScene(titleScene);
}

#include "moc_TitleCollectionWidget.cpp"
