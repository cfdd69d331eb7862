// TitleScene: the collection scene of the stock title presets; a drag carries one title preset.
#pragma once

#include "BaseCollectionScene.h"
#include "Describers.h"

class CollectionView;

namespace Overlay {
class Preset;
}

using TitleSceneBase = EditorCollection::BaseCollectionScene<Overlay::Preset, TitleDescriber>;

class TitleScene : public TitleSceneBase
{
    Q_OBJECT

public:
    TitleScene(CollectionView* view, const CollectionStyle* style);

    QString mimeType() const override;
};
