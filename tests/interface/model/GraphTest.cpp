/*
 * Writes a small project with shared and cyclic references, reads it back and checks that the new
 * graph has the same shape. Two functions take a root through an archive format, one through a
 * token list and one through XML with the pictures kept apart, and the parameterized test makes
 * the same checks on both. It compares addresses within the read graph, to see that several
 * references to one object still meet in one object. The graph that comes back consists of new
 * objects, which the test deletes itself.
 */
#include "TokenArchive.h"

#include "Effect/AutoEnhance.h"
#include "Timeline/Object.h"

#include "serialize/IDeserializer.h"
#include "serialize/ISerializer.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// A small project: two clips of one file that share effects, one linked to the other, a title clip with a preset and
// a transition, and a file whose tracks and composition point back at it.
struct Project
{
    // The objects are members and point at one another by address, so the graph is valid only
    // while the Project stays alive and in place.
    Timeline::Object timeline;
    Timeline::Clip video, sound, title;
    Media::File file;
    Media::File::Track::Video videoTrack;
    Media::File::Track::Audio audioTrack;
    Composition::Object composition;
    Composition::Range range;
    Effect::AutoEnhance enhance;
    Overlay::Preset preset;
    Transition::Object transition;

    Project()
    {
        videoTrack.file = audioTrack.file = &file;
        videoTrack.isImage = true;
        file.videoTracks = { &videoTrack };
        file.audioTracks = { &audioTrack };
        file.composition = &composition;
        file.isOpened = true;
        composition.ranges = { &range };
        composition.range = &range;
        composition.videos = { &videoTrack };
        composition.video = &videoTrack;
        range.parent = &composition;
        range.to = 5000;
        enhance.autoContrast = true;
        // Only the second item gets text, so the order of the items shows, and its markup
        // characters have to survive being put into XML.
        preset.items.resize(2);
        preset.items[1].text = "<p>Hello</p>";

        for (Timeline::Clip* clip : { &video, &sound, &title })
            clip->timeline = &timeline;
        video.type = Timeline::VideoTrack;
        video.file = sound.file = &file;
        // One effect is referred to three times, twice from the same clip, so a format that wrote
        // separate copies would be noticed.
        video.effects = { &enhance, &enhance };
        sound.effects = { &enhance };
        video.transition = &transition;
        title.overlay = &preset;
        // The track stays at its default. The test takes the clip that is on neither of the other
        // two tracks as the video.
        timeline.clips[&video].duration = 5000;
        timeline.clips[&sound].track = Timeline::VideoAudioTrack;
        timeline.clips[&title].track = Timeline::TitleTrack;
        timeline.addLink(&video, &sound, 0);
        timeline.width = 1920;
    }
};

// Passes on the pointer, not the object, so the root is written as a reference like those inside
// the graph.
void write(Serialize::IFormatter& formatter, const Serialize::ISerializable* root)
{
    const std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(formatter));
    (*writer) & root;
}

// Through the engine's writer and reader over the plain token list.
Serialize::ISerializable* throughTokens(const Serialize::ISerializable* root)
{
    ModelTest::TokenFormatter formatter;
    write(formatter, root);
    ModelTest::TokenReader parser(formatter.tokens);
    Serialize::ISerializable* read = nullptr;
    const std::unique_ptr<Serialize::IDeserializer> reader(Serialize::IDeserializer::MakeDeserializer(parser));
    (*reader) & read;
    // Leftover tokens would mean that writing and reading disagree about the fields.
    EXPECT_TRUE(parser.atEnd());
    return read;
}

// Through the XML archive.
Serialize::ISerializable* throughXml(const Serialize::ISerializable* root)
{
    QMap<QString, QByteArray> pictures;
    QByteArray bytes;
    {
        // The scope ends the formatter and the receiver before bytes and pictures are read, so the
        // reading starts from a finished archive.
        Serialize::LocalContentReceiver receiver(pictures);
        const std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(bytes, receiver));
        write(*formatter, root);
    }
    Serialize::LocalContentExtractor extractor(pictures);
    Serialize::ObjectStorage storage;
    return Serialize::ReadArchive(bytes, extractor, storage, [](const Serialize::ISerializable*) { return true; });
}

class Graph : public testing::TestWithParam<Serialize::ISerializable* (*)(const Serialize::ISerializable*)>
{
};

TEST_P(Graph, AProjectRoundTripsWithSharedReferencesIntact)
{
    const Project project;
    Serialize::ISerializable* root = GetParam()(&project.timeline);
    auto* timeline = dynamic_cast<Timeline::Object*>(root);
    ASSERT_NE(timeline, nullptr);
    EXPECT_NE(timeline->GetObjectId(), project.timeline.GetObjectId());
    EXPECT_EQ(timeline->width, 1920);
    ASSERT_EQ(timeline->clips.size(), 3u);

    const Timeline::Clip *video = nullptr, *sound = nullptr, *title = nullptr;
    // The map is keyed by address, which doesn't tell which clip is which, so the track decides.
    // The conditional yields one of the three pointers itself, and the clip is assigned to it.
    for (const auto& [clip, timing] : timeline->clips) {
        EXPECT_EQ(clip->timeline, timeline) << "the back reference closes the cycle";
        (timing.track == Timeline::VideoAudioTrack     ? sound
                : timing.track == Timeline::TitleTrack ? title
                                                       : video)
            = clip;
    }
    ASSERT_TRUE(video && sound && title);
    EXPECT_EQ(timeline->clips.at(video).duration, 5000);
    ASSERT_EQ(timeline->links.size(), 1u);
    EXPECT_EQ(timeline->links.begin()->first, sound);
    EXPECT_EQ(timeline->links.begin()->second.master, video);

    const Media::File* file = video->file;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(sound->file, file);
    EXPECT_TRUE(file->isOpened);
    ASSERT_EQ(file->videoTracks.size(), 1u);
    ASSERT_EQ(file->audioTracks.size(), 1u);
    EXPECT_EQ(file->videoTracks[0]->file, file);
    EXPECT_EQ(file->audioTracks[0]->file, file);
    EXPECT_TRUE(file->videoTracks[0]->isImage);
    const Composition::Object* composition = file->composition;
    ASSERT_NE(composition, nullptr);
    ASSERT_EQ(composition->ranges.size(), 1u);
    EXPECT_EQ(composition->range, *composition->ranges.begin());
    EXPECT_EQ(composition->range->parent, composition);
    EXPECT_EQ(composition->range->to, 5000);
    // The composition refers to the track through its Media::Video base, so the track is converted
    // to that base before the addresses are compared.
    EXPECT_EQ(composition->video, static_cast<const Media::Video*>(file->videoTracks[0]));

    ASSERT_EQ(video->effects.size(), 2u);
    EXPECT_EQ(video->effects[0], video->effects[1]);
    ASSERT_EQ(sound->effects.size(), 1u);
    EXPECT_EQ(sound->effects[0], video->effects[0]);
    const auto* enhance = dynamic_cast<const Effect::AutoEnhance*>(video->effects[0]);
    ASSERT_NE(enhance, nullptr) << "the effect comes back as its own kind";
    EXPECT_TRUE(enhance->autoContrast);
    ASSERT_NE(video->transition, nullptr);
    ASSERT_NE(title->overlay, nullptr);
    ASSERT_EQ(title->overlay->items.size(), 2u);
    EXPECT_EQ(title->overlay->items[1].text, "<p>Hello</p>");

    // The read graph belongs to the caller.
    std::set<const Serialize::ISerializable*> objects { timeline, file, file->videoTracks[0], file->audioTracks[0],
        composition, composition->range, enhance, video->transition, title->overlay };
    // The set holds an object once however many references lead to it, so nothing is deleted
    // twice. The clips are gathered before the first delete, since the map goes away with the
    // timeline.
    for (const auto& entry : timeline->clips)
        objects.insert(entry.first);
    for (const Serialize::ISerializable* object : objects)
        delete object;
}

INSTANTIATE_TEST_SUITE_P(Archives, Graph, testing::Values(&throughTokens, &throughXml),
    [](const auto& info) { return std::string(info.param == &throughTokens ? "tokens" : "xml"); });

} // namespace
