// TransitionCollectionWidget: the collection panel of the stock transitions, with its own scene.
#pragma once

#include "CollectionWidget.h"

class TransitionScene;

class TransitionCollectionWidget : public CollectionWidget
{
    Q_OBJECT

public:
    explicit TransitionCollectionWidget(QWidget* parent = nullptr);

    // The panel's scene, owned by the panel; the workspace gives it its preview record.
    TransitionScene* transitionScene;
};
