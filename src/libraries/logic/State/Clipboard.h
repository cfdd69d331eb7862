// State::Controller::Clipboard: the clips of one timeline's last copy, held as archives with their placements and
// links by remembered id. It never holds a pointer to a model object, so a paste still works after the copied clips
// were changed, cut or deleted. Each key holds one reference on the controller's remembered-clip record; the
// controller's copy takes and releases them. It keeps the copied clips' pictures as they are, not encoded: every
// paste shares their pixels instead of decoding a picture of its own for each clip.
#pragma once

#include "Timeline/ClipTiming.h"
#include "Types/Image.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

namespace State {

struct Clipboard
{
    QMap<qint64, Timeline::ClipTiming> timings;
    QMap<qint64, QByteArray> clips;
    QMap<QString, Types::Image> pictures; // shared by every archive of the clipboard, as the copied clips showed them
    QMap<qint64, QPair<qint64, qint64>> links; // slave id -> (master id, offset)

    void clear()
    {
        timings.clear();
        clips.clear();
        pictures.clear();
        links = {};
    }
};

} // namespace State
