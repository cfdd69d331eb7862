/*
 * Checks that copied object graphs keep their values and sharing, and that pictures pass through a
 * store under generated names. Source records live on the stack and their clones in unique_ptr.
 * Where ownership matters, Counted::live is read before cloning and again after cleanup, so a
 * leaked object shows as a difference.
 */
#include "TestRecords.h"

#include "serialize/Cloner.h"
#include "serialize/LocalContent.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace SerializeTest;

namespace {

// The 4 by 3 size keeps the pixels probed below, (1, 1) and (2, 2), inside the picture.
Types::Image picture(QColor const& color)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    return Types::Image(QPixmap::fromImage(image));
}

} // namespace

TEST(Cloner, CopiesValuesAndShapeIntoNewObjects)
{
    Serialize::Cloner cloner;
    EXPECT_EQ(cloner.cloneImpl(nullptr), nullptr);

    Node source, shared;
    source.label = "source";
    source.leaf.ratio = 2.5;
    source.peer = &shared;
    source.children = { &shared, &shared, &source };
    shared.label = "shared";
    int const liveBefore = Counted::live;
    std::unique_ptr<Node> copy(cloner.clone(&source));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetObjectId(), source.GetObjectId());
    EXPECT_EQ(copy->label, "source");
    EXPECT_EQ(copy->leaf.ratio, 2.5);
    ASSERT_TRUE(copy->peer);
    EXPECT_NE(copy->peer, &shared); // the objects it points at are copied too
    EXPECT_EQ(copy->peer->label, "shared");
    // The source lists shared twice and then itself, so the copy must hold its one new peer twice
    // and then itself.
    EXPECT_EQ(copy->children, (std::deque<Node const*> { copy->peer, copy->peer, copy.get() }));
    // The copy does not own its peer, so the peer is deleted while the pointer to it can still be
    // read.
    delete copy->peer;
    copy.reset();
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST(Cloner, CopyOfAnotherClassIsNullAndDeleted)
{
    Serialize::Cloner cloner;
    Leaf leaf;
    int const liveBefore = Counted::live;
    // The cast hides the Leaf type, so the mismatch with Node shows only at run time.
    EXPECT_EQ(cloner.clone<Node>(static_cast<Serialize::ISerializable const*>(&leaf)), nullptr);
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST(Cloner, PicturesAreStoredOncePerWriteAndLiveWithTheCloner)
{
    Types::Image const red = picture(Qt::red);
    Types::String const caption(QStringLiteral("caption"));
    Picture source;
    source.first = &red;
    source.second = &red;
    source.caption = &caption;

    QMap<QString, QByteArray> images;
    Serialize::LocalContentReceiver receiver(images);
    QString const name = receiver.PutImage(&red);
    // The same picture again gives the same name and null adds no entry, so the map stays at 1.
    EXPECT_EQ(receiver.PutImage(&red), name);
    EXPECT_EQ(receiver.PutImage(nullptr), "Empty");
    EXPECT_EQ(images.size(), 1);
    EXPECT_EQ(name.size(), 38); // a braced UUID
    Serialize::LocalContentExtractor extractor(images);
    EXPECT_EQ(extractor.GetImage("Empty"), nullptr);
    EXPECT_EQ(extractor.GetImage("empty"), nullptr);
    std::unique_ptr<Types::Image> back(extractor.GetImage(name));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toImage().pixelColor(1, 1), QColor(Qt::red));

    // Declared before the copies so that it outlives them; the test deletes only the Picture
    // records, not the pictures they point at.
    Serialize::Cloner cloner;
    std::unique_ptr<Picture> one(cloner.clone(&source));
    std::unique_ptr<Picture> two(cloner.clone(&source));
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(one->first);
    ASSERT_TRUE(one->second);
    EXPECT_EQ(one->second->toImage(), one->first->toImage());
    EXPECT_NE(one->first, two->first);
    EXPECT_EQ(one->first->toImage().pixelColor(2, 2), QColor(Qt::red));
    ASSERT_TRUE(one->caption);
    EXPECT_EQ(*one->caption, caption);

    source.second = nullptr;
    std::unique_ptr<Picture> three(cloner.clone(&source));
    EXPECT_EQ(three->second, nullptr);
}
