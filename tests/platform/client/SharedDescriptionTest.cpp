// Sources opened on one file, as a project opens its file again for each track of each clip: none keeps the file
// open once opened, all describe it alike, and a file changed since is described anew.
#include "MediaFixtures.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Proc/IStreamRawFF.h"

#include <gtest/gtest.h>

#include <QFile>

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

TEST(SharedDescription, AFileChangedSinceIsDescribedAnew)
{
    const std::string path = MediaFixtures::TempFolder() + "/changing.mp4";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Movie("shared-1s.mp4", 1)), QString::fromStdString(path)));
    const auto before = ClientAPI::OpenSource(path);
    EXPECT_NEAR(1000000, before->GetDuration(), 50000);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Movie("shared-3s.mp4", 3)), QString::fromStdString(path)));
    const auto after = ClientAPI::OpenSource(path);
    EXPECT_NEAR(3000000, after->GetDuration(), 50000);
    EXPECT_NEAR(1000000, before->GetDuration(), 50000);
    // A file that went away fails as before, though a source of it is still open.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    EXPECT_ANY_THROW(ClientAPI::OpenSource(path));
}
