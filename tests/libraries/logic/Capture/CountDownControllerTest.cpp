// The count-down controller: one overlay request per addition, change and removal of a count-down record, with the
// number drawn at the centre of the pad, and a null picture when the record goes; with the real output device
// controller, the figure read back from the screen over a test picture in the playback window.
#include "logic/Capture/CountDownController.h"

#include "DeviceFixture.h"
#include "MediaFixtures.h"

#include "Capture/View.h"
#include "Message/Subscriber.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/IData.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QString padPath = QStringLiteral(":/icons/Player/countdownPad.png");

// Stands for the output device controller: keeps a copy of every overlay picture asked for (null for a removal).
class OverlayReceiver : public Message::Subscriber<Device::DisplayOverlayImageRequest>
{
public:
    OverlayReceiver()
        : Message::Details::Agent("OverlayReceiver")
    {
        subscribe(nullptr);
    }
    void notify(const Device::DisplayOverlayImageRequest& request) override
    {
        EXPECT_EQ(nullptr, request.object);
        delivered.push_back(request.image ? std::optional<QImage>(request.image->toImage()) : std::nullopt);
        // A message about no object reaches each agent of the any-object channel twice, one right after the other.
        if (delivered.size() % 2 == 0) {
            EXPECT_EQ(delivered[delivered.size() - 2], delivered.back());
            pictures.push_back(delivered.back());
        }
    }
    std::vector<std::optional<QImage>> delivered;
    std::vector<std::optional<QImage>> pictures; // one per request sent
};

// Stands for the voice-over panel: owns its count-down record and announces it, or hands one to the owner.
class Panel : public Capture::Details::CountDownViewBase
{
public:
    Panel()
        : Message::Details::Agent("CountDownPanel")
    { }
    void add(Capture::CountDown& record, bool own) { doAdd(&record, own); }
    void set(const Capture::CountDown& record, int value)
    {
        auto chain = countDownChange(&record);
        chain.value->value = value;
    }
    void remove(const Capture::CountDown& record) { doRemove(&record); }
};

QImage pad()
{
    return QImage(padPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pad with `value` drawn as the count-down shows it.
QImage expected(int value)
{
    QImage image = pad();
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("Verdana"), 60));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(value));
    return image;
}

// The box of the pixels where `picture` differs from the pad.
QRect changedBox(const QImage& picture)
{
    const QImage base = pad();
    const QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRect box;
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            if (base.pixel(x, y) != shown.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(CountDownController, AnOwnedRecordSendsOnePictureForEachAdditionChangeAndRemoval)
{
    OverlayReceiver device;
    Capture::CountDownController controller;
    Panel panel;
    Capture::CountDown record;
    record.value = 3;

    panel.add(record, true);
    ASSERT_EQ(2u, device.delivered.size());
    ASSERT_EQ(1u, device.pictures.size());
    ASSERT_TRUE(device.pictures[0]);
    const QImage three = *device.pictures[0];
    EXPECT_EQ(pad().size(), three.size());
    const QRect box = changedBox(three);
    ASSERT_FALSE(box.isEmpty()) << "the number is drawn";
    EXPECT_NEAR(three.width() / 2.0, box.center().x(), 4);
    EXPECT_NEAR(three.height() / 2.0, box.center().y(), 8);
    EXPECT_EQ(expected(3), three.convertToFormat(QImage::Format_ARGB32_Premultiplied)) << "Verdana 60, centred";

    panel.set(record, 2);
    ASSERT_EQ(2u, device.pictures.size());
    ASSERT_TRUE(device.pictures[1]);
    EXPECT_EQ(expected(2), device.pictures[1]->convertToFormat(QImage::Format_ARGB32_Premultiplied));

    panel.remove(record);
    ASSERT_EQ(3u, device.pictures.size());
    EXPECT_FALSE(device.pictures[2]) << "a removal takes the picture away";
}

TEST(CountDownController, ZeroAndNegativeNumbersAreDrawnLikeAnyOther)
{
    OverlayReceiver device;
    Capture::CountDownController controller;
    Panel panel;
    Capture::CountDown record;
    record.value = 0;
    panel.add(record, true);
    panel.set(record, -1);
    panel.set(record, 1);
    ASSERT_EQ(3u, device.pictures.size());
    for (const auto& picture : device.pictures)
        ASSERT_TRUE(picture);
    EXPECT_FALSE(changedBox(*device.pictures[0]).isEmpty());
    EXPECT_EQ(expected(-1), device.pictures[1]->convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_GT(changedBox(*device.pictures[1]).width(), changedBox(*device.pictures[2]).width()) << "the minus sign";
    panel.remove(record);
}

TEST(CountDownController, TwoRecordsInTurnRedrawTheOnePictureWithTheirOwnValue)
{
    OverlayReceiver device;
    Capture::CountDownController controller;
    Panel left, right;
    Capture::CountDown first, second;
    first.value = 3;
    second.value = 7;
    left.add(first, true);
    right.add(second, true);
    left.set(first, 2);
    right.set(second, 6);
    ASSERT_EQ(4u, device.pictures.size());
    const int values[] = { 3, 7, 2, 6 };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(device.pictures[i]);
        EXPECT_EQ(expected(values[i]), device.pictures[i]->convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "picture " << i;
    }
    left.remove(first);
    ASSERT_EQ(5u, device.pictures.size());
    EXPECT_FALSE(device.pictures[4]);
    right.remove(second);
}

// The video frame of a picture, as a decoder hands it to the renderer.
boost::intrusive_ptr<Korrin::Proc::IDataVideo> frameOf(const QImage& picture)
{
    const QImage bgra = picture.convertToFormat(QImage::Format_ARGB32); // B, G, R, A in memory
    const auto frame
        = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, bgra.width(), bgra.height(), 1, 1);
    for (int y = 0; y < bgra.height(); ++y)
        std::memcpy(frame->GetData(0) + y * frame->GetLineSize(0), bgra.constScanLine(y), bgra.width() * 4);
    return frame;
}

// `video` with `overlay` at its centre, at the overlay's own size.
QImage over(const QImage& video, const QImage& overlay)
{
    QImage composed = video.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&composed);
    const QPointF corner((video.width() - overlay.width()) / 2.0, (video.height() - overlay.height()) / 2.0);
    painter.drawImage(QRectF(corner, QSizeF(overlay.size())), overlay);
    return composed;
}

// How many pixels of `shown` differ from `wanted` by more than a rounding step; all of them when the sizes differ.
int differingPixels(const QImage& shown, const QImage& wanted)
{
    if (shown.size() != wanted.size())
        return wanted.width() * wanted.height();
    int count = 0;
    for (int y = 0; y < wanted.height(); ++y)
        for (int x = 0; x < wanted.width(); ++x) {
            const QRgb w = wanted.pixel(x, y);
            count += !DeviceTest::near(shown.pixel(x, y), qRed(w), qGreen(w), qBlue(w));
        }
    return count;
}

// The box of the pixels where `shown` differs from `video`.
QRect differingBox(const QImage& shown, const QImage& video)
{
    QRect box;
    for (int y = 0; y < std::min(shown.height(), video.height()); ++y)
        for (int x = 0; x < std::min(shown.width(), video.width()); ++x) {
            const QRgb v = video.pixel(x, y);
            if (!DeviceTest::near(shown.pixel(x, y), qRed(v), qGreen(v), qBlue(v)))
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST(CountDownController, TheFigureShowsAtTheCentreOverTheVideoAndGoesWithTheRecord)
{
    DeviceTest::Devices devices;
    DeviceTest::PlayerView view;
    view.connectFrame();
    QWindow* window = DeviceTest::windowOf(devices, &view.output);
    ASSERT_TRUE(window);
    const QImage empty = DeviceTest::grabWhen(window, [](const QImage&) { return true; });
    ASSERT_FALSE(empty.isNull()) << "the screen shows the playback window";

    // A test picture the size of the window: shown at its own size, and so is the pad over it.
    const QSize size = empty.size();
    const std::string file = MediaFixtures::Generate("countdown-video.png",
        { "-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1x%2").arg(size.width()).arg(size.height()), "-frames:v",
            "1" });
    const QImage video = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(size, video.size());
    devices.controller.video().windowOf(&view.output)->DisplayImage(frameOf(video));
    const auto showing = [](const QImage& wanted) {
        return [wanted](const QImage& shown) { return differingPixels(shown, wanted) == 0; };
    };
    const QImage plain = DeviceTest::grabWhen(window, showing(video));
    ASSERT_EQ(0, differingPixels(plain, video)) << "the video is on the screen";

    Capture::CountDownController controller;
    Panel panel;
    Capture::CountDown record;
    record.value = 3;
    panel.add(record, true);
    const QImage three = DeviceTest::grabWhen(window, showing(over(video, expected(3))));
    DeviceTest::saveArtefact(three, "countdown-over-video.png");
    EXPECT_EQ(0, differingPixels(three, over(video, expected(3)))) << "the pad with its figure over the video";
    const QRect box = differingBox(three, video);
    EXPECT_LE(box.width(), pad().width());
    EXPECT_LE(box.height(), pad().height());
    EXPECT_NEAR(size.width() / 2.0, box.center().x(), 1.5) << "at the centre";
    EXPECT_NEAR(size.height() / 2.0, box.center().y(), 1.5);
    const QRect figure = differingBox(three, over(video, pad()));
    EXPECT_FALSE(figure.isEmpty()) << "the figure is on the pad";
    EXPECT_TRUE(box.contains(figure));

    panel.set(record, 2);
    const QImage two = DeviceTest::grabWhen(window, showing(over(video, expected(2))));
    EXPECT_EQ(0, differingPixels(two, over(video, expected(2)))) << "the new figure";

    panel.remove(record);
    const QImage after = DeviceTest::grabWhen(window, showing(video));
    DeviceTest::saveArtefact(after, "countdown-removed.png");
    EXPECT_EQ(0, differingPixels(after, video)) << "the video alone again";
}

} // namespace
