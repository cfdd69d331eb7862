// Sources opened on one file, as a project opens its file again for each track of each clip: none keeps the file
// open once opened, all describe it alike, a file changed since is described anew, and a description no source or
// reader is left of can be let go at once.
#include "MediaFixtures.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Proc/IStreamRawFF.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

using namespace Korrin;

namespace {

std::string Movie(const std::string& name, double seconds)
{
    return MediaFixtures::Generate(name,
        { "-f", "lavfi", "-i", QString("testsrc=s=160x120:r=25:d=%1").arg(seconds), "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p" });
}

} // namespace

TEST(SharedDescription, SourcesOfOneFileKeepItClosedAndAgree)
{
    const std::string path = Movie("shared-2s.mp4", 2);
    std::vector<boost::intrusive_ptr<ClientAPI::IMediaSource>> sources;
    for (int i = 0; i < 40; ++i)
        sources.push_back(ClientAPI::OpenSource(path));
    EXPECT_EQ(0, MediaFixtures::OpenHandlesOn(path));
    for (const auto& source : sources) {
        EXPECT_EQ(sources.front()->GetDuration(), source->GetDuration());
        ASSERT_EQ(1, source->GetStreamCount());
        const auto raw = boost::dynamic_pointer_cast<Proc::IStreamRawFF>(source->GetStream(0));
        ASSERT_TRUE(raw);
        EXPECT_EQ(160, raw->GetCodecParameters()->width);
    }
    // A reader opens the file for itself, and only it.
    const auto raw = boost::dynamic_pointer_cast<Proc::IStreamRawFF>(sources[3]->GetStream(0));
    const auto reader = raw->OpenReader();
    EXPECT_EQ(1, MediaFixtures::OpenHandlesOn(path));
    ASSERT_TRUE(reader->ReadStream());
}

// The times of the next `count` packets of a reader.
std::vector<avTime> PacketTimes(Proc::IStreamRawFF& reader, int count)
{
    std::vector<avTime> times;
    for (int i = 0; i < count; ++i) {
        const auto packet = reader.ReadStream();
        if (!packet)
            break;
        times.push_back(packet->GetTime());
    }
    return times;
}

TEST(SharedDescription, ReadersOfOneFileHoldItOpenOnceAndReadApart)
{
    // A picture and a sound track, read at once as a preview reads a clip, and a second reader of the picture.
    const std::string path = MediaFixtures::Generate("shared-sound-2s.mp4",
        { "-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=2", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p", "-c:a", "aac", "-shortest" });
    const auto source = ClientAPI::OpenSource(path);
    ASSERT_EQ(2, source->GetStreamCount());
    const auto track = [&](int index) {
        return boost::dynamic_pointer_cast<Proc::IStreamRawFF>(source->GetStream(index))->OpenReader();
    };
    const std::vector<avTime> alone = PacketTimes(*track(0), 20);
    ASSERT_EQ(20u, alone.size());
    // Reading in turns, each reader goes on from where it stood: the picture's second reader sees what the first saw.
    std::vector<boost::intrusive_ptr<Proc::IStreamRawFF>> readers { track(0), track(1), track(0) };
    std::vector<avTime> first;
    std::vector<avTime> second;
    for (int i = 0; i < 20; ++i) {
        first.push_back(PacketTimes(*readers[0], 1).at(0));
        ASSERT_EQ(1u, PacketTimes(*readers[1], 1).size());
        second.push_back(PacketTimes(*readers[2], 1).at(0));
    }
    EXPECT_EQ(alone, first);
    EXPECT_EQ(alone, second);
    EXPECT_EQ(1, MediaFixtures::OpenHandlesOn(path));
    readers.clear();
    EXPECT_EQ(0, MediaFixtures::OpenHandlesOn(path));
}

TEST(SharedDescription, AFileChangedSinceIsDescribedAnew)
{
    const std::string path = MediaFixtures::TempFolder() + "/changing.mp4";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Movie("shared-1s.mp4", 1)), QString::fromStdString(path)));
    const auto before = ClientAPI::OpenSource(path);
    EXPECT_NEAR(1000000, before->GetDuration(), 50000);
    // A reader of the file as it was stays open while the file is replaced.
    const auto old = boost::dynamic_pointer_cast<Proc::IStreamRawFF>(before->GetStream(0))->OpenReader();
    ASSERT_TRUE(old->ReadStream());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Movie("shared-3s.mp4", 3)), QString::fromStdString(path)));
    const auto after = ClientAPI::OpenSource(path);
    EXPECT_NEAR(3000000, after->GetDuration(), 50000);
    EXPECT_NEAR(1000000, before->GetDuration(), 50000);
    // A reader of the new file reads the new file, past the old one's end.
    const auto reader = boost::dynamic_pointer_cast<Proc::IStreamRawFF>(after->GetStream(0))->OpenReader();
    const std::vector<avTime> times = PacketTimes(*reader, 60);
    ASSERT_EQ(60u, times.size());
    EXPECT_GT(*std::max_element(times.begin(), times.end()), 2000000);
    // A file that went away fails as before, though a source of it is still open.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    EXPECT_ANY_THROW(ClientAPI::OpenSource(path));
}

// A closed project's descriptions are let go when asked, not only at the next opening; one a source or a reader still
// uses stays.
TEST(SharedDescription, DescriptionsNoSourceOrReaderUsesAreLetGoWhenAsked)
{
    const std::string kept = Movie("shared-kept-1s.mp4", 1);
    const std::string dropped = Movie("shared-dropped-1s.mp4", 1);
    ClientAPI::ReleaseUnusedDescriptions(); // those of the tests before
    auto source = ClientAPI::OpenSource(kept);
    ClientAPI::OpenSource(dropped);
    ClientAPI::OpenSource(dropped);
    EXPECT_EQ(1u, ClientAPI::ReleaseUnusedDescriptions()) << "the unused file's one description";
    EXPECT_EQ(0u, ClientAPI::ReleaseUnusedDescriptions());
    // A reader keeps its file's description after its source went.
    auto reader = boost::dynamic_pointer_cast<Proc::IStreamRawFF>(source->GetStream(0))->OpenReader();
    source.reset();
    EXPECT_EQ(0u, ClientAPI::ReleaseUnusedDescriptions());
    ASSERT_TRUE(reader->ReadStream());
    reader.reset();
    EXPECT_EQ(1u, ClientAPI::ReleaseUnusedDescriptions());
}
