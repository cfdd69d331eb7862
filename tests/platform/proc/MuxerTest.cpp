// The file output, the muxer factory and the codes of failures: what the export and the voice-over recording see
// when a file can not be made or a container is unknown.
#include "WritingTestSupport.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/exception_ptr.hpp>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <new>

extern "C" {
#include <libavutil/error.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace WritingTestSupport;

namespace {

// The code of the FilterException `action` throws; 0 when it throws none.
template <class Action> int CodeOf(Action action, std::string* codecId = nullptr)
{
    try {
        action();
    } catch (const FilterException& error) {
        const int* code = boost::get_error_info<TagErrorCode>(error);
        const std::string* codec = boost::get_error_info<TagCodecId>(error);
        if (codecId)
            *codecId = codec ? *codec : "";
        return code ? *code : -1;
    }
    return 0;
}

TEST(DataOutputFF, WritesTheFileAndClosesIt)
{
    const std::string path = MediaFixtures::TempFolder() + "/bytes.bin";
    const auto output = Core::DataOutputFF::Create(path);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path))); // made at once
    output->Write("abc", 3);
    output->Write("defg", 4);
    output->Close();
    EXPECT_FALSE(IsOpen(path));
    output->Close(); // a second close does nothing
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("abcdefg"), file.readAll());
    EXPECT_EQ(ERROR_MUXING, CodeOf([&] { output->Write("x", 1); }));
}

TEST(DataOutputFF, AFileThatCanNotBeMadeIsCode25)
{
    // These fail for every user, the superuser included.
    const std::string folder = MediaFixtures::TempFolder();
    QFile plain(QString::fromStdString(folder + "/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const std::string paths[] = {
        folder + "/missing/out.mp4", // no such folder
        folder + "/plain/out.mp4", // a file where the folder should be
        folder, // a folder
        "/proc/out.mp4", // a file system that makes no files
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ERROR_CREATE_OUTPUT, CodeOf([&] { Core::DataOutputFF::Create(path); }));
    }
}

TEST(DataOutputFF, APathThatLooksLikeAnAddressIsAFileName)
{
    const QString folder = QString::fromStdString(MediaFixtures::TempFolder());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    // Without the file protocol named, FFmpeg would take these for other protocols (standard output, joined files).
    for (const char* name : { "pipe:1", "concat:a.mp4|b.mp4" }) {
        const auto output = Core::DataOutputFF::Create(name);
        output->Write("x", 1);
        output->Close();
        EXPECT_EQ(1, QFileInfo(folder + "/" + name).size()) << name;
    }
    QDir::setCurrent(previous);
}

TEST(MuxerFactory, ContainerNamesAndTheirGlobalHeaders)
{
    struct Case
    {
        const char* container;
        bool globalHeader;
    };
    const Case cases[] = { { "mp4", true }, { "mov", true }, { "matroska", true }, { "webm", true }, { "wav", false },
        { "mp3", false }, { "avi", false } };
    const std::string folder = MediaFixtures::TempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        EXPECT_EQ(c.globalHeader, MakeMuxer(folder + "/out." + c.container, c.container)->NeedsGlobalHeader());
    }
}

TEST(MuxerFactory, UnknownOrUnsuitableContainersAreCode3)
{
    const std::string path = MediaFixtures::TempFolder() + "/out.bin";
    for (const char* container : { "no_such_container", "", "image2", "hls" }) {
        SCOPED_TRACE(container);
        EXPECT_EQ(ERROR_INVALID_FORMAT, CodeOf([&] { MakeMuxer(path, container); }));
    }
}

TEST(MuxerFactory, NeedsAFileOutputAndAFormat)
{
    std::string text;
    const auto format = Conf::IFormatFile::Create();
    format->GetProperty().SetChildT(Conf::IFormatFile::TAG_CONTAINER, std::string("wav"));
    const auto factory = Core::CoreManager::Instance()->GetMuxerFactory();
    EXPECT_THROW(factory->CreateMuxer(format, Core::DataOutputString::Create(&text)), std::invalid_argument);
    EXPECT_THROW(factory->CreateMuxer(format, nullptr), std::invalid_argument);
    EXPECT_THROW(factory->CreateMuxer(nullptr, Core::DataOutputFF::Create(MediaFixtures::TempFolder() + "/x.wav")),
        std::invalid_argument);
}

// What reaches a receiver's OnException is what boost::current_exception() makes of the exception thrown.
boost::exception_ptr Caught(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        return boost::current_exception();
    }
    return boost::exception_ptr();
}

TEST(ProcessingError, CodesOfExceptionsCaughtOnTheProcessorsThread)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        int code;
        std::string codec;
        int system = 0; // the operating system's error behind it
    };
    // Writes more than the output's buffer holds to a device that is always full.
    const auto fillDisk = [] {
        const auto output = Core::DataOutputFF::Create("/dev/full");
        const std::string block(256 * 1024, 'x');
        output->Write(block.data(), block.size());
        output->Close();
    };
    const Case cases[] = {
        { "bad_alloc", [] { throw std::bad_alloc(); }, ERROR_OUT_OF_MEMORY, "" },
        { "an int", [] { throw 7; }, ERROR_OTHER, "" },
        { "runtime_error", [] { throw std::runtime_error("x"); }, ERROR_OTHER, "" },
        { "codec error", [] { KORRIN_THROW_CODEC("no encoder", ERROR_NO_ENCODER, "mp3"); }, ERROR_NO_ENCODER, "mp3" },
        { "file error", [] { Core::DataOutputFF::Create("/proc/x.mp4"); }, ERROR_CREATE_OUTPUT, "", ENOENT },
        { "full disk", fillDisk, ERROR_MUXING, "", ENOSPC },
        { "FFmpeg's own error", [] { KORRIN_THROW_FFMPEG("bad packet", ERROR_MUXING, AVERROR_INVALIDDATA); },
            ERROR_MUXING, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessingError error = ProcessingError::MakeProcessingErrorFromException(Caught(c.raise));
        EXPECT_EQ(c.code, error.GetErrorCode());
        EXPECT_EQ(c.codec, error.GetCodecID());
        EXPECT_EQ(c.system, error.GetSystemError());
    }
}

} // namespace
