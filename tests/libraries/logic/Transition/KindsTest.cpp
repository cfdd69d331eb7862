// The transition kinds as the archive sees them: names, type ids, parameter names and types, round trips through the
// XML archive, and the archives a hand or a fault can make.
#include "RegisteredKinds.h"
#include "TokenArchive.h"

#include "logic/Transition/Kinds.h"

#include "serialize/Cloner.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectFactory.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A row that drives the parameterised tests below. Rows stay in rising type id order, because the
// table is also compared with the registry as an ordered list.
struct KindCase
{
    // Also used as the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores and needs each one unique.
    const char* name; // the class and archive name
    unsigned int typeId;
    // Pasted as it stands into the expected body text, so the fields are separated by single
    // spaces, with none at either end; an empty text means no fields of its own.
    const char* parameters; // the kind's own fields after the base body, in archive order, with their types
};

// u: unsigned 32-bit, i: signed 32-bit, d: double, each at its initial 0.
const KindCase kindCases[] = {
    { "FadeInFadeOut", 1, "" },
    { "Crossfade", 2, "" },
    { "KenBurns", 3, "direction=u:0 fade=i:0 zoom=i:0" },
    { "Blur", 4, "blurType=i:0" },
    { "OrigamiPleats", 5, "direction=u:0 num=u:0" },
    { "OrigamiValley", 6, "" },
    { "OrigamiFlips", 7, "num=u:0 direction=i:0" },
    { "Smear", 8, "direction=u:0" },
    { "BarnDoor", 9, "direction=u:0" },
    { "Circle", 10, "direction=u:0" },
    { "SlidingDoor", 11, "direction=u:0" },
    { "Slide", 12, "direction=u:0" },
    { "Radial", 13, "direction=u:0" },
    { "DirectCrossFade", 14, "direction=u:0 smoothPart=d:0" },
    { "Wipe", 15, "direction=u:0 smoothWidth=i:0" },
    { "Matrix", 16, "blockCount=u:0 smoothness=u:0" },
    { "Ripple", 17, "ampMode=u:0 amplitude=u:0 period=u:0 waveCount=u:0 center=i:0 mode=i:0" },
    { "Snake", 18, "thickness=u:0 smoothness=u:0" },
    { "Zoom", 19, "mode=u:0" },
    { "Scale", 20, "mode=u:0" },
    { "Blinds", 21, "mode=u:0" },
    { "Push", 22, "mode=u:0" },
    { "Lens", 23, "mode=u:0" },
    { "Spiral", 24, "mode=u:0" },
    { "Disintegrate", 25, "size=u:0" },
    { "Shatter", 32, "size=u:0 dir=u:0" },
    { "RippleSmooth", 33, "freq=i:0 ampl=i:0" },
    { "Pinwheel", 34, "num=i:0 freq=i:0 ampl=i:0 smooth=i:0" },
    { "Waterbrush", 35, "angle=i:0 size=i:0 rough=i:0" },
    { "Roll", 36, "size=i:0 dir=i:0 type=i:0" },
    { "Twist", 37, "type=i:0" },
    { "Pageturn", 38, "dir=i:0 type=i:0" },
};

std::string caseName(const testing::TestParamInfo<KindCase>& info)
{
    return info.param.name;
}

// Gives the caller ownership of a new object. A null from the factory stays null through the cast,
// so the result needs a check wherever the name may be unknown.
std::unique_ptr<Transition::Object> create(const std::string& name)
{
    const Serialize::ObjectFactory factory;
    return std::unique_ptr<Transition::Object>(dynamic_cast<Transition::Object*>(factory.CreateObject(name.c_str())));
}

// The body of a transition without ids: equal texts mean equal class, fields and values.
std::string bodyOf(const Transition::Object& transition)
{
    return ModelTest::writeBody(transition).text();
}

// The same kind with every field given a value of its own: the archive writes each field once, so replaying its
// tokens with other values reaches them all without naming them.
std::unique_ptr<Transition::Object> filled(const std::string& name)
{
    // The blank object only supplies the list of tokens; the changed tokens are read into a second
    // object further down.
    std::unique_ptr<Transition::Object> blank = create(name);
    std::vector<ModelTest::Token> tokens = ModelTest::writeBody(*blank).tokens;
    int n = 0;
    bool inBase = true;
    for (ModelTest::Token& token : tokens) {
        // The nested base body is written before the kind's own fields, so the first end of a body
        // is the end of the base.
        if (token.kind == ModelTest::Token::BodyEnd)
            inBase = false;
        if (token.kind != ModelTest::Token::Value)
            continue;
        // Counted for each value whatever its type, so no two fields share a number. For KenBurns
        // the id becomes 4000000001, the tag "text 2", the description "text 3", the direction
        // 4000000004, the fade -1005 and the zoom -1006. The id thus no longer names the kind, and
        // a copy must find its class without it.
        ++n;
        // The first two characters of a value token give its type, as in "u:0". Unsigned values
        // are set above 2147483647 and signed ones below zero, so a field handled with the wrong
        // sign shows up. The doubles end in .625, which binary holds exactly and six decimals
        // print in full.
        const std::string type = token.text.substr(0, 2);
        if (inBase && type == "s:")
            token.text = "s:text " + std::to_string(n);
        else if (type == "u:")
            token.text = "u:" + std::to_string(4000000000u + n);
        else if (type == "i:")
            token.text = "i:" + std::to_string(-1000 - n);
        else if (type == "d:")
            token.text = "d:" + std::to_string(n + 0.625);
    }
    std::unique_ptr<Transition::Object> object = create(name);
    ModelTest::TokenReader reader(tokens);
    (reader) & *object;
    // Tokens left over would mean that the kind writes a field which it does not read back.
    EXPECT_TRUE(reader.atEnd());
    return object;
}

std::unique_ptr<Transition::Object> cloneOf(const Transition::Object& original)
{
    Serialize::Cloner cloner;
    return std::unique_ptr<Transition::Object>(cloner.clone<Transition::Object>(&original));
}

// Serializes the object into XML text in memory. The formatter refers to the byte array and the
// receiver, and the writer to the formatter, so they are created in that order.
QByteArray writeXml(const Serialize::ISerializable& root)
{
    QByteArray xml;
    QMap<QString, QByteArray> images;
    Serialize::LocalContentReceiver receiver(images);
    std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
    (*writer) & &root;
    // The writer goes before the formatter it works on, and both go before the text is returned,
    // so that whatever they still write on destruction is included.
    writer.reset();
    formatter.reset();
    return xml;
}

// Reads the text back with an empty set of images. The result is null when the archive cannot be
// read as a transition, which the test of damaged archives relies on.
std::unique_ptr<Transition::Object> readXml(const QByteArray& xml)
{
    const QMap<QString, QByteArray> images;
    Serialize::LocalContentExtractor extractor(images);
    Serialize::ObjectStorage storage;
    return std::unique_ptr<Transition::Object>(Serialize::ReadArchiveAs<Transition::Object>(xml, extractor, storage));
}

class TransitionKind : public testing::TestWithParam<KindCase>
{
};

// The expected body is put together from the row. Blur, for example, gives "Blur{
// BaseOfObject=Transition::Object{ id=u:4 tag=s: description=s: } blurType=i:0 }".
TEST_P(TransitionKind, BuildsByItsArchiveNameWithItsTypeIdAndEmptyTexts)
{
    const KindCase& kind = GetParam();
    const std::unique_ptr<Transition::Object> transition = create(kind.name);
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->GetNameInArchive(), kind.name);
    EXPECT_EQ(transition->id, kind.typeId);
    EXPECT_EQ(transition->tag, "");
    EXPECT_EQ(transition->description, "");
    const std::string base = std::string(kind.name)
        + "{ BaseOfObject=Transition::Object{ id=u:" + std::to_string(kind.typeId) + " tag=s: description=s: }";
    // The extra space is added only when the row has parameters; Crossfade has none and closes
    // with "description=s: } }".
    EXPECT_EQ(bodyOf(*transition), base + (*kind.parameters ? " " : "") + kind.parameters + " }");
    EXPECT_EQ(ModelTest::logBody(*transition).text(), bodyOf(*transition));
}

TEST_P(TransitionKind, RoundTripKeepsClassAndValuesUnderANewObjectId)
{
    const std::unique_ptr<Transition::Object> original = filled(GetParam().name);
    // Guards the comparisons below: if the fields had kept their initial values, a copy that lost
    // them all would still look equal.
    ASSERT_NE(original->tag, "");
    const std::unique_ptr<Transition::Object> copy = cloneOf(*original);
    ASSERT_TRUE(copy);
    // Applied to dereferenced polymorphic objects, typeid gives the class of the object itself,
    // not the declared Transition::Object.
    EXPECT_EQ(typeid(*copy), typeid(*original));
    EXPECT_EQ(bodyOf(*copy), bodyOf(*original));
    EXPECT_NE(copy->GetObjectId().value(), original->GetObjectId().value());

    // The outer body and the nested base body carry the one id of the object.
    const unsigned long long id = copy->GetObjectId().value();
    EXPECT_EQ(ModelTest::writeBody(*copy).bodyIds(), (std::vector<unsigned long long> { id, id }));
}

INSTANTIATE_TEST_SUITE_P(AllKinds, TransitionKind, testing::ValuesIn(kindCases), caseName);

// The table holds every kind the archive registers, in type id order: a new kind fails here until it has its row.
TEST(TransitionKinds, EveryRegisteredKindHasARowAndATypeIdOfItsOwnOutside26To31)
{
    std::vector<std::string> rows;
    std::set<unsigned int> ids;
    for (const KindCase& kind : kindCases) {
        rows.push_back(kind.name);
        EXPECT_FALSE(kind.typeId >= 26 && kind.typeId <= 31) << kind.name;
        // The insertion reports false in its second member when an earlier row already has the id.
        EXPECT_TRUE(ids.insert(kind.typeId).second) << kind.name;
    }
    // Comparing whole lists catches a missing, surplus, repeated or misplaced row alike.
    EXPECT_EQ(rows, TransitionTest::registeredKindNames());
}

TEST(TransitionKinds, ValuesAtTheEdgesReadBackUnchanged)
{
    Transition::Ripple ripple;
    ripple.center = -3;
    ripple.mode = -1;
    // The largest unsigned 32-bit value, which would come back as -1 through a signed one.
    ripple.ampMode = 4294967295u;
    Transition::Waterbrush waterbrush;
    waterbrush.angle = -100;
    Transition::DirectCrossFade fade;
    // 0.1 has no exact binary form, so the equality below holds only if the double returns
    // unchanged to its last bit.
    fade.smoothPart = 0.1;
    Transition::Crossfade foreign; // an id that names another kind, as a hand-edited project may hold
    foreign.id = Transition::KenBurns::TYPE_ID;

    // Each copy is held in a variable because the reference taken from it points into it. The cast
    // to a reference throws if the copy is of another class.
    const auto rippleCopy = cloneOf(ripple);
    const auto& rippleBack = dynamic_cast<const Transition::Ripple&>(*rippleCopy);
    EXPECT_EQ(rippleBack.center, -3);
    EXPECT_EQ(rippleBack.mode, -1);
    EXPECT_EQ(rippleBack.ampMode, 4294967295u);
    const auto waterbrushCopy = cloneOf(waterbrush);
    EXPECT_EQ(dynamic_cast<const Transition::Waterbrush&>(*waterbrushCopy).angle, -100);
    const auto fadeCopy = cloneOf(fade);
    EXPECT_EQ(dynamic_cast<const Transition::DirectCrossFade&>(*fadeCopy).smoothPart, 0.1);
    // The class of the copy follows the archive name and not the id: a Crossfade with the id 3
    // stays a Crossfade and keeps the 3.
    const auto foreignCopy = cloneOf(foreign);
    EXPECT_EQ(typeid(*foreignCopy), typeid(Transition::Crossfade));
    EXPECT_EQ(foreignCopy->id, Transition::KenBurns::TYPE_ID);
}

TEST(TransitionKinds, XmlBodyNestsTheBaseAndTypesEveryParameter)
{
    Transition::Ripple ripple;
    ripple.tag = "Ripple2WavesFromCenter";
    ripple.center = -4;
    const QString xml = QString::fromUtf8(writeXml(ripple));
    const QString id = QString::number(ripple.GetObjectId().value());
    // The raw string spans three lines, so the line breaks and the indentation are checked too.
    // Both places marked %1 receive the same object id, and 17 is the type id of Ripple.
    EXPECT_TRUE(xml.contains(QString(R"(<RootObject type="Ripple" objectId="%1">
        <BaseOfObject type="Transition::Object" objectId="%1">
            <id type="uint32_t" value="17"/>)")
                                 .arg(id)))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<ampMode type="uint32_t" value="0"/>)"));
    EXPECT_TRUE(xml.contains(R"(<center type="int32_t" value="-4"/>)"));
    EXPECT_TRUE(xml.contains(R"(<mode type="int32_t" value="0"/>)"));

    Transition::DirectCrossFade fade;
    fade.smoothPart = 0.75;
    // The match stops at the opening quote, which leaves the way the number is written open.
    EXPECT_TRUE(QString::fromUtf8(writeXml(fade)).contains(R"(<smoothPart type="double" value=")"));
}

TEST(TransitionKinds, DamagedArchivesGiveNothing)
{
    Transition::Pinwheel pinwheel;
    pinwheel.num = 13;
    const QByteArray good = writeXml(pinwheel);
    // The undamaged text must be readable first, otherwise the failures below would prove nothing
    // about the damage.
    ASSERT_TRUE(readXml(good));

    // The quotes are part of the search, so only the complete type name is replaced, by one that
    // no kind has.
    const QByteArray unknown = QByteArray(good).replace("\"Pinwheel\"", "\"Pinwheels\"");
    // Cuts the text after the num element, leaving the elements around it unclosed.
    const QByteArray truncated = good.left(good.indexOf("<freq"));
    for (const QByteArray& xml : { unknown, truncated }) {
        SCOPED_TRACE(xml.toStdString());
        EXPECT_FALSE(readXml(xml));
    }

    // The engine skips an element of another type: that parameter keeps the kind's initial value.
    const QByteArray wrongType = QByteArray(good).replace(R"(<num type="int32_t")", R"(<num type="uint32_t")");
    const std::unique_ptr<Transition::Object> read = readXml(wrongType);
    ASSERT_TRUE(read);
    // The archive held 13, so a 0 shows that the element was passed over and not converted.
    EXPECT_EQ(dynamic_cast<const Transition::Pinwheel&>(*read).num, 0);
}

} // namespace
