// The model's archive names: every record the factory must rebuild is registered under its name, the records that
// must never be rebuilt are refused, and a name cannot be taken twice.
#include "Model/StaticData.h"
#include "State/Object.h"
#include "Timeline/Object.h"

#include "serialize/IDeserializer.h"
#include "serialize/IParser.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectFactory.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const char* const registeredNames[] = {
    "Marker",
    "Range",
    "Composition::Object",
    "Connection",
    "VideoOutput",
    "AudioOutput",
    "Audio",
    "Video",
    "File",
    "Track",
    "VideoTrack",
    "AudioTrack",
    "Playback",
    "Task",
    "Transition::Object",
    "Effect::Object",
    "Timeline::Link",
    "Timeline::ClipTiming",
    "Timeline::Clip",
    "Timeline::Object",
    "Types::Transform",
    "Types::Pen",
    "Overlay::Item",
    "Overlay::Preset",
    "Capture::Audio",
    "State",
    "LoadState",
    "ExportState",
    "StreamObjectAudio",
    "StreamObjectVideo",
    "TransitionCollection",
    "FileCollection",
    "OverlayCollection",
    "TransitionPreview",
    "OverlayPreview",
};

std::string refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::domain_error& error) {
        return error.what();
    }
    return "accepted";
}

TEST(ArchiveNames, TheFactoryBuildsADefaultRecordForEveryModelName)
{
    const Serialize::ObjectFactory factory;
    for (const char* name : registeredNames) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Serialize::ISerializable> record(factory.CreateObject(name));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetNameInArchive(), name);
    }
}

TEST(ArchiveNames, EveryModelRecordReadsAnEmptyBodyWithoutHandingOverStrings)
{
    // A string or picture missing from a body hands the field's current value to the reader's storage, which deletes
    // it: safe only while every record starts with these pointers null.
    const Serialize::ObjectFactory factory;
    const QMap<QString, QByteArray> pictures;
    Serialize::LocalContentExtractor extractor(pictures);
    for (const char* name : registeredNames) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Serialize::ISerializable> record(factory.CreateObject(name));
        const QByteArray xml
            = QString(R"(<Archive><RootObject type="%1" objectId="1"/></Archive>)").arg(QLatin1String(name)).toUtf8();
        Serialize::ObjectStorage storage;
        const std::unique_ptr<Serialize::IParser> parser(Serialize::MakeParser(xml, extractor, storage));
        const std::unique_ptr<Serialize::IDeserializer> reader(Serialize::IDeserializer::MakeDeserializer(*parser));
        (*reader) & *record;
        EXPECT_EQ(storage.StringCount(), 0);
        EXPECT_EQ(storage.ImageCount(), 0);
    }
}

TEST(ArchiveNames, RecordsThatAreNeverRebuiltAreRefused)
{
    const Serialize::ObjectFactory factory;
    for (const char* name : { "MediaSourceVideo", "MediaSourceAudio", "Capture::CountDown", "state", "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(refusal([&] { delete factory.CreateObject(name); }),
            std::string("Unregistred object type detected: ") + name);
    }
}

TEST(ArchiveNames, ANameIsRegisteredOnlyOnce)
{
    Serialize::ObjectFactory factory;
    EXPECT_EQ(refusal([&] { factory.RegisterType("State", new State::Object<Timeline::Object>::Creator); }),
        "Some class already registered with name State");
    const std::unique_ptr<Serialize::ISerializable> record(factory.CreateObject("State"));
    EXPECT_EQ(record->GetNameInArchive(), "State");
}

TEST(ArchiveNames, DragAndDropTypes)
{
    EXPECT_EQ(StaticData::transitionMimeType, QStringLiteral("x-application/TransitionObject-serialized"));
    EXPECT_EQ(StaticData::overlayMimeType, QStringLiteral("x-application/OverlayPreset-serialized"));
}

} // namespace
