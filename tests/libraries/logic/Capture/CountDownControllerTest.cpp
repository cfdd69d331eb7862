// The count-down controller: one overlay request per addition, change and removal of a count-down record, with the
// number drawn at the centre of the pad, and a null picture when the record goes.
#include "logic/Capture/CountDownController.h"

#include "Capture/View.h"
#include "Message/Subscriber.h"

#include <QFont>
#include <QImage>
#include <QPainter>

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

} // namespace
