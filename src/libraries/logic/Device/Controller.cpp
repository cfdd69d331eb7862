/*
 * Passes changes of output records on to the video or audio helper and turns overlay requests into
 * pictures the video renderer can show. The constructor creates both helpers before it starts
 * observing, and each output callback then goes straight to the helper for its media type. An
 * overlay request is painted into an engine picture first and handed to the video helper
 * afterwards.
 */
#include "logic/Device/Controller.h"

#include "logic/Device/AudioImpl.h"
#include "logic/Device/VideoImpl.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsComposition.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <glog/logging.h>

#include <cmath>

namespace Device {

namespace {

// The picture as premultiplied BGRA, as the playback window takes overlays, handed through the frame uploader.
boost::intrusive_ptr<Korrin::Proc::IDataVideo> overlayPicture(const QPixmap& pixmap)
{
    using namespace Korrin::Proc;
    const int width = pixmap.width();
    const int height = pixmap.height();
    boost::intrusive_ptr<IDataVideo> picture
        = DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, width, height, 0, 0);
    // The QImage wraps the picture's own memory and line size without copying, so everything
    // painted below lands directly in the engine's picture.
    QImage image(picture->GetData(0), width, height, picture->GetLineSize(0), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is passed on, so no painting is still open
        // on that memory.
        QPainter painter(&image);
        painter.drawPixmap(image.rect(), pixmap, pixmap.rect());
    }
    const boost::intrusive_ptr<IOneInputEffectVideo> uploader = boost::dynamic_pointer_cast<IOneInputEffectVideo>(
        Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateEffect(
            SettingsFrameUploader::CLASS_ID, ImplNames::OGL));
    // The upload is optional: without an uploader the painted picture is returned as it is.
    if (uploader) {
        uploader->Initialize(SettingsFrameUploader());
        uploader->Process(picture);
    }
    return picture;
}

} // namespace

int volumePercent(double volume)
{
    const double percent = volume * 100.0;
    if (!(percent > 0.0))
        return 0; // also what is no number
    // The upper limit is tested before the cast, so infinite or huge values never reach the
    // conversion to int.
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

Controller::Controller()
    : Message::Details::Agent("Device::Controller", true)
{
    // Both helpers must exist before observing starts, because the output callbacks use them
    // without a null check.
    videoImpl = new VideoImpl(*this);
    audioImpl = new AudioImpl(*this);
    Message::View<Output<Media::Video>>::observeAllNewObjects(true);
    Message::View<Output<Media::Audio>>::observeAllNewObjects(true);
    Message::Subscriber<DisplayOverlayImageRequest>::subscribe(nullptr);
}

Controller::~Controller()
{
    // The helpers refer to this controller, so they are deleted while its base classes are still
    // alive.
    delete videoImpl;
    videoImpl = nullptr;
    delete audioImpl;
    audioImpl = nullptr;
}

void Controller::outputAdded(const Output<Media::Video>* output)
{
    videoImpl->outputAdded(output);
}

void Controller::outputRemoved(const Output<Media::Video>* output)
{
    videoImpl->outputRemoved(output);
}

void Controller::outputChanged(const Output<Media::Video>* now, const Output<Media::Video>* before)
{
    // The two checks are independent, since one change may carry both values.
    if (now->fullScreen != before->fullScreen)
        videoImpl->changeFullScreen(now);
    if (now->paddingColor != before->paddingColor)
        videoImpl->changePaddingColor(now);
}

void Controller::outputAdded(const Output<Media::Audio>* output)
{
    audioImpl->outputAdded(output);
}

void Controller::outputRemoved(const Output<Media::Audio>* output)
{
    audioImpl->outputRemoved(output);
}

void Controller::outputChanged(const Output<Media::Audio>* now, const Output<Media::Audio>* before)
{
    audioImpl->outputChanged(now, before);
}

void Controller::notify(const DisplayOverlayImageRequest& request)
{
    if (!request.image) {
        videoImpl->setOverlayImage(nullptr, OverlayAlignment);
        return;
    }
    try {
        // The picture is finished before setOverlayImage is called, so a failure in making it
        // leaves the overlay shown until then untouched.
        videoImpl->setOverlayImage(overlayPicture(*request.image), OverlayAlignment);
    } catch (const std::exception& error) {
        LOG(ERROR) << agentName() << ": the overlay picture could not be made: " << error.what();
    }
}

} // namespace Device
