/*
 * Gives the shared collection scene its agent name and the MIME type under which a dragged
 * transition is offered.
 */
#include "TransitionScene.h"

#include "CollectionView.h"

#include "Transition/Object.h"

TransitionScene::TransitionScene(CollectionView* view, const CollectionStyle* style)
    : Message::Details::Agent("TransitionScene", true)
    , TransitionSceneBase(view, style)
{ }

QString TransitionScene::mimeType() const
{
    return Transition::Object::mimeType;
}

#include "moc_TransitionScene.cpp"
