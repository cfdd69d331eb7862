#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QObject>

// Installed on a graphics view's viewport: while the left button is held after a press there, the viewport grabs
// the mouse, so a drag in the scene keeps its moves and its release when the pointer leaves the view.
class KQTSCENE_EXPORT GraphicsViewportMouseGuard : public QObject
{
public:
    explicit GraphicsViewportMouseGuard(QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
