// Drag-and-drop data: a transition kind and a title preset survive the trip as their own class with their values;
// data that any other program could offer under the same mime types is refused without an exception and without a
// leak (the test build runs under AddressSanitizer with leak checks where enabled).
#include "Model/DragData.h"
#include "Model/StaticData.h"
#include "Overlay/Preset.h"
#include "Timeline/Clip.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

namespace DragKinds {

// A transition kind as the catalogue defines them: a base part, then its own parameters.
class Wipe : public Transition::Object
{
    // The quoted name identifies the class inside the written bytes. The refusal test swaps this
    // very text for a name that no class has.
    SPLICERLY_ARCHIVED(Wipe, "DragDataTestWipe")

public:
    Wipe() { id = 15; }
    unsigned int direction = 0;
    int smoothWidth = 0;
};

// The base part comes first, then the class's own parameters, each under a text key. A parameter
// left out here would come back with its default, 0 for both of these.
template <class Archive> void Wipe::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<Transition::Object>(archive, *this);
    Types::Archived::field(archive, "direction", direction);
    Types::Archived::field(archive, "smoothWidth", smoothWidth);
}

// A kind that refers to a picture, as no dragged record may.
class Pictured : public Transition::Object
{
    SPLICERLY_ARCHIVED(Pictured, "DragDataTestPictured")

public:
    // Null by default. The refusal test points it at an image, so that the written record carries
    // a reference.
    const Types::Image* picture = nullptr;
};

template <class Archive> void Pictured::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<Transition::Object>(archive, *this);
    Types::Archived::field(archive, "picture", picture);
}

} // namespace DragKinds

// A drop is read through the base type `Transition::Object`, so the concrete class has to be found
// by its archive name. A kind that is not registered is refused, as one of the cases below checks.
SPLICERLY_REGISTER_ARCHIVED(DragKinds::Wipe)
SPLICERLY_REGISTER_ARCHIVED(DragKinds::Pictured)
SPLICERLY_DEFINE_ARCHIVED(DragKinds::Wipe)
SPLICERLY_DEFINE_ARCHIVED(DragKinds::Pictured)

namespace {

// Builds a drag that offers its bytes under a single mime type. The caller owns the result, and
// the bytes may be empty or malformed, since nothing is checked here.
std::unique_ptr<QMimeData> dragOf(const QString& type, const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

TEST(DragData, ATransitionKindComesBackAsThatKindWithItsValues)
{
    DragKinds::Wipe wipe;
    wipe.tag = "Wipe Soft";
    wipe.description = "Desc Wipe Soft";
    // Both parameters differ from their defaults of 0, and one is negative, so a lost field or a
    // lost sign would show in the comparison.
    wipe.direction = 3;
    wipe.smoothWidth = -20;

    const auto data = dragOf(StaticData::transitionMimeType, DragData::write(wipe));
    // The reader is asked for the base type only. The cast below then proves that the object was
    // built as a `Wipe`, not as a bare transition.
    const std::unique_ptr<Transition::Object> dropped = DragData::read<Transition::Object>(*data);

    ASSERT_NE(dropped, nullptr);
    const auto* kind = dynamic_cast<const DragKinds::Wipe*>(dropped.get());
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->id, 15u);
    EXPECT_EQ(kind->tag, "Wipe Soft");
    EXPECT_EQ(kind->description, "Desc Wipe Soft");
    EXPECT_EQ(kind->direction, 3u);
    EXPECT_EQ(kind->smoothWidth, -20);
    // The dropped record is a new object with its own id, although all the compared values are
    // equal.
    EXPECT_NE(kind->GetObjectId(), wipe.GetObjectId());
}

TEST(DragData, ATitlePresetComesBackWithItsItems)
{
    // The preset mixes plain fields, a list of items and values nested inside an item (`outline`,
    // `transform`), so that each level of the record takes part in the round trip.
    Overlay::Preset preset;
    preset.scriptId = "slide-in";
    preset.scriptSpeed = 1.5;
    preset.tag = "title_lower_third";
    Overlay::Item text;
    text.type = 1;
    text.text = "<p>Hello</p>";
    text.textWidth = 640;
    text.outline.width = 2;
    text.transform.m31 = 100;
    preset.items.push_back(text);
    Overlay::Item picture;
    picture.type = 2;
    // The text is itself markup with quotes and angle brackets, and it has to come back character
    // for character.
    picture.text = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    preset.items.push_back(picture);

    const auto data = dragOf(StaticData::overlayMimeType, DragData::write(preset));
    const std::unique_ptr<Overlay::Preset> dropped = DragData::read<Overlay::Preset>(*data);

    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->scriptId, "slide-in");
    EXPECT_EQ(dropped->scriptSpeed, 1.5);
    EXPECT_EQ(dropped->tag, "title_lower_third");
    ASSERT_EQ(dropped->items.size(), 2u);
    EXPECT_EQ(dropped->items[0].text, "<p>Hello</p>");
    EXPECT_EQ(dropped->items[0].textWidth, 640);
    EXPECT_EQ(dropped->items[0].outline.width, 2);
    EXPECT_EQ(dropped->items[0].transform.m31, 100);
    EXPECT_EQ(dropped->items[1].type, 2);
    EXPECT_EQ(dropped->items[1].text, picture.text);
}

TEST(DragData, DataThatIsNotExactlyOneRecordOfTheTypeIsRefused)
{
    const Transition::Object transition;
    const Overlay::Preset preset;
    const Timeline::Clip clip;
    DragKinds::Pictured pictured;
    const Types::Image image;
    pictured.picture = &image;
    // The bytes start as a valid archive of a registered kind. Only the class name is changed, so
    // the refusal comes from the name lookup and not from broken syntax.
    QByteArray unknownKind = DragData::write(DragKinds::Wipe());
    unknownKind.replace("DragDataTestWipe", "NoSuchTransitionKind");
    QByteArray oversized = DragData::write(preset);
    // The padding alone is `maxSize` bytes long, so together with the record in front of it the
    // total exceeds the cap whatever the size of the preset.
    oversized.append(QByteArray(DragData::maxSize, ' '));

    // Each case pairs a mime type with bytes, and at least one of the two is wrong. The name
    // appears in the failure message through the trace.
    const struct
    {
        const char* name;
        QString type;
        QByteArray bytes;
    } cases[] = {
        { "not XML", StaticData::transitionMimeType, "\x01\x02 certainly not an archive" },
        { "empty", StaticData::transitionMimeType, QByteArray() },
        { "cut off", StaticData::transitionMimeType, DragData::write(transition).left(60) },
        { "a clip under the transition type", StaticData::transitionMimeType, DragData::write(clip) },
        { "a title preset under the transition type", StaticData::transitionMimeType, DragData::write(preset) },
        { "an unregistered kind", StaticData::transitionMimeType, unknownKind },
        { "a picture reference", StaticData::transitionMimeType, DragData::write(pictured) },
        { "the right record under another type", "text/plain", DragData::write(transition) },
        { "larger than the cap", StaticData::overlayMimeType, oversized },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = dragOf(c.type, c.bytes);
        // Each drag is read as both types, and both must give null. For the title preset under the
        // transition type, the first read has the right mime type but the wrong record, while the
        // second has the right record but the wrong mime type.
        EXPECT_EQ(DragData::read<Transition::Object>(*data), nullptr);
        EXPECT_EQ(DragData::read<Overlay::Preset>(*data), nullptr);
    }
}

TEST(DragData, TheCapLeavesRoomForLargeTitles)
{
    Overlay::Preset preset;
    Overlay::Item svg;
    svg.type = 2;
    // One item carries 1024 * 1024 = 1,048,576 characters, and the archive adds its own text
    // around them. Lowering `DragData::maxSize` to that figure or less would make this drop come
    // back null.
    svg.text = std::string(1024 * 1024, 'x');
    preset.items.push_back(svg);

    const auto data = dragOf(StaticData::overlayMimeType, DragData::write(preset));
    const auto dropped = DragData::read<Overlay::Preset>(*data);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->items.at(0).text.size(), svg.text.size());
}

} // namespace
