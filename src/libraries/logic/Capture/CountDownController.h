// Capture::CountDownController: shows the voice-over count-down over the preview video.
//
// Owns: the count-down records handed to it by add requests; observes every other count-down record as it is
// announced (the voice-over panel owns its own). Sends: one Device::DisplayOverlayImageRequest about no object for
// each addition, change and removal of a record: the record's number drawn on the count-down pad, or a null picture
// to take the overlay away. GUI thread only.
#pragma once

#include "Capture/View.h"
#include "Device/OverlayImage.h"
#include "Message/Publisher.h"

#include <QObject>
#include <QPixmap>

namespace Capture {

class CountDownController : public QObject,
                            public Details::CountDownViewBase,
                            public Message::Publisher<Device::DisplayOverlayImageRequest>
{
    Q_OBJECT

public:
    CountDownController();

    // Draws `value` on a copy of the pad and asks for it over the video.
    void setOverlayImage(int value);
    // Asks for the overlay to be taken away.
    void resetOverlayImage();

protected:
    void added(const CountDown* record) override;
    void removed(const CountDown* record) override;
    void changed(const CountDown* record, const CountDown* old) override;

private:
    const QPixmap pad;
    QPixmap overlayImage; // the picture of the number last drawn; its address travels in the request
};

} // namespace Capture
