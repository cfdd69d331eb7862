// TitleCollectionWidget: the collection panel of the stock title presets, with its own scene.
#pragma once

#include "CollectionWidget.h"

class TitleScene;

class TitleCollectionWidget : public CollectionWidget
{
    Q_OBJECT

public:
    explicit TitleCollectionWidget(QWidget* parent = nullptr);

    // The panel's scene, owned by the panel; the workspace gives it its preview record.
    TitleScene* titleScene;
};
