/*
 * Gives the shared collection scene its agent name and the MIME type of a dragged title preset.
 */
#include "TitleScene.h"

#include "CollectionView.h"

#include "Overlay/Preset.h"

TitleScene::TitleScene(CollectionView* view, const CollectionStyle* style)
    : Message::Details::Agent("TitleScene", true)
    , TitleSceneBase(view, style)
{ }

QString TitleScene::mimeType() const
{
    return Overlay::Preset::mimeType;
}

#include "moc_TitleScene.cpp"
