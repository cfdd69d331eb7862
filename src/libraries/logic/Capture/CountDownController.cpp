/*
 * Draws the current count-down number on a picture and asks for it to be shown over the video. New
 * and changed records take the same path through setOverlayImage(), and a removal sends a null
 * picture instead.
 */
#include "logic/Capture/CountDownController.h"

#include "settings/Settings.h"

#include <QPainter>

namespace Capture {

CountDownController::CountDownController()
    : Message::Details::Agent("Capture::CountDownController", true)
    , pad(Settings::countDownImagePath())
{
    Message::View<CountDown>::ownAllNewObjects(true);
    Message::View<CountDown>::observeAllNewObjects(true);
}

void CountDownController::added(const CountDown* record)
{
    setOverlayImage(record->value);
}

void CountDownController::changed(const CountDown* record, const CountDown*)
{
    setOverlayImage(record->value);
}

void CountDownController::removed(const CountDown*)
{
    resetOverlayImage();
}

void CountDownController::setOverlayImage(int value)
{
    // Starting from the pad again wipes the previous number. The painter detaches this copy, so
    // the pad itself stays unmarked.
    overlayImage = pad;
    QPainter painter;
    if (painter.begin(&overlayImage)) { // a null pad draws nothing, and the request still goes
        painter.setFont(Settings::countFiguresDownFont());
        painter.drawText(overlayImage.rect(), Qt::AlignCenter, QString::number(value));
        painter.end(); // the receiver may copy or paint the picture during the delivery
    }
    // The request carries the address of a member, whose content the next number overwrites.
    publish(Device::DisplayOverlayImageRequest(nullptr, &overlayImage));
}

void CountDownController::resetOverlayImage()
{
    publish(Device::DisplayOverlayImageRequest(nullptr, nullptr));
}

} // namespace Capture

#include "moc_CountDownController.cpp"
