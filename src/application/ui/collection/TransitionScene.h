// TransitionScene: the collection scene of the stock transitions; a drag carries one transition.
#pragma once

#include "BaseCollectionScene.h"
#include "Describers.h"

class CollectionView;

namespace Transition {
class Object;
}

using TransitionSceneBase = EditorCollection::BaseCollectionScene<Transition::Object, TransitionDescriber>;

class TransitionScene : public TransitionSceneBase
{
    Q_OBJECT

public:
    TransitionScene(CollectionView* view, const CollectionStyle* style);

    QString mimeType() const override;
};
