// The user's texts of export failures, by the processing layer's error code, through the program's application
// object (customization with a support address and an MP3 help address).
#include "logic/Export/TranscodingErrors.h"

#include "Korrin/Proc/FilterException.h"

#include <QCoreApplication>
#include <QTranslator>

#include <boost/exception/info.hpp>
#include <boost/exception_ptr.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// The codec and system tags are added only when a value is given, so an empty codec or a system
// error of 0 stands for an exception without that tag, not for a tag with an empty value.
Korrin::Proc::ProcessingError errorOf(int code, const std::string& codec = std::string(), int system = 0)
{
    Korrin::Proc::FilterException exception;
    exception << Korrin::Proc::TagErrorCode(code);
    if (!codec.empty())
        exception << Korrin::Proc::TagCodecId(codec);
    if (system != 0)
        exception << Korrin::Proc::TagSystemError(system);
    // The tags travel inside the exception object, so they have to be on it before this copy is
    // taken. copy_exception yields an exception_ptr without a throw and a catch.
    return Korrin::Proc::ProcessingError::MakeProcessingErrorFromException(boost::copy_exception(exception));
}

// The address stands in the text twice, as the mailto target and as the visible words, so both
// places have to be filled. It must match the support address set on the application object.
const QString kUnknown = "An unknown error has occurred while exporting the file.\nYou can contact support for help at "
                         "<a href='mailto:help@example.org'>help@example.org</a>";
const QString kMp3 = "The necessary MP3 codec could not be found. Please follow the <a "
                     "href='https://example.org/help/mp3'>link</a> to download the free MP3 codec.";

TEST(TranscodingErrors, EveryCodeGivesItsText)
{
    // For codes 10 and 11 the codec decides. Exactly "mp3" gives the help text, while "mp3float",
    // "aac", "h264" and, for code 10, a missing codec give no text.
    const struct
    {
        int code;
        std::string codec;
        // A null string means that the code yields no text for the user. That differs from
        // kUnknown, which is a text to show.
        QString text;
    } cases[] = {
        { -1, "", QString() },
        { 0, "", QString() },
        { 1, "", "Conversion error. Invalid preset settings: no streams are suitable for the specified preset." },
        { 2, "", "Conversion error. Invalid preset settings: unsupported stream type." },
        { 3, "", "Conversion error. Invalid preset settings." },
        { 4, "", "Conversion error. Invalid preset settings: stream type is not supported by the specified format." },
        { 5, "", "Conversion error. Invalid preset settings: too many streams for specified format." },
        { 6, "", "Conversion error. Invalid preset settings: unsupported codec for specified format." },
        { 7, "", "Conversion error. Sorry, you cannot convert file without audio stream to audio format." },
        { 8, "", QString() },
        { 9, "", QString() },
        { 10, "mp3", kMp3 },
        { 10, "aac", QString() },
        { 10, "", QString() },
        { 10, "mp3float", QString() },
        { 11, "mp3", kMp3 },
        { 11, "h264", QString() },
        { 12, "", QString() },
        { 13, "", kUnknown },
        { 14, "", "Conversion error. Out of memory. Try reducing the width and height for the output file." },
        { 15, "", kUnknown },
        { 16, "", kUnknown },
        { 17, "", kUnknown },
        { 18, "", "Sorry, this file is copyright protected and cannot be converted." },
        { 19, "",
            "The specified files cannot be joined, as some files are missing a video stream. Please make sure that all "
            "files contain a video stream or select an audio preset." },
        { 20, "",
            "The specified files cannot be joined, as some files are missing an audio stream. Please make sure that "
            "all files contain an audio stream." },
        { 21, "", QString() },
        { 22, "", "Files without a video stream cannot be joined into a video format." },
        { 23, "", "Files without an audio stream cannot be joined into an audio format." },
        { 24, "", "Please select two or more files for joining" },
        { 25, "", "Can not create output file" },
        { 26, "", QString() },
        { 27, "", "The input file is corrupted or missing from the specified location." },
        { 28, "", QString() },
        { 31, "", QString() },
        { 34, "", QString() },
        { 35, "", kUnknown },
        { 36, "", QString() },
    };
    for (const auto& c : cases) {
        // Codes 10 and 11 occur in several rows, so a failure has to name the codec as well as the
        // code.
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.codec);
        const QString text = Export::describeTranscodingError(errorOf(c.code, c.codec));
        EXPECT_EQ(c.text, text);
        // QString compares a null string equal to an empty one, so the check above would also
        // accept "" where no text is expected. This one tells the two apart.
        EXPECT_EQ(c.text.isNull(), text.isNull());
    }
}

TEST(TranscodingErrors, AnExceptionWithoutACodeShowsTheSupportText)
{
    // A runtime_error carries no error code tag. Its message "disk full" neither reaches the user
    // nor counts as a full disk, which is recognized by the system error instead.
    EXPECT_EQ(kUnknown,
        Export::describeTranscodingError(Korrin::Proc::ProcessingError::MakeProcessingErrorFromException(
            boost::copy_exception(std::runtime_error("disk full")))));
}

// The writing of the file met a full disk: the user is told so, at whichever step (creating, writing, completing the
// file) it happened. Other errors of the operating system keep the text of their code.
TEST(TranscodingErrors, AFullDiskIsToldAsSuch)
{
    const QString full = "The disk is full. Free some space on the disk or choose another folder for the output file.";
    // ENOSPC wins over the code: 25 has a text of its own, 13 and 16 have the unknown one, and all
    // three give the full disk text. The last row has no system tag at all, because errorOf leaves
    // out a 0.
    const struct
    {
        int code;
        int system;
        QString text;
    } cases[] = {
        { 16, ENOSPC, full },
        { 25, ENOSPC, full },
        { 13, ENOSPC, full },
        { 16, EACCES, kUnknown },
        { 25, ENOENT, "Can not create output file" },
        { 16, 0, kUnknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.system);
        EXPECT_EQ(c.text, Export::describeTranscodingError(errorOf(c.code, "", c.system)));
    }
}

// A catalogue with entries in the context "QObject": the translation is used and its placeholders filled afterwards.
class Catalogue : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        // A null result makes Qt fall back to the source text, so texts outside this context and
        // the two entries below stay in English.
        if (QByteArray(context) != "QObject")
            return QString();
        const QByteArray text(source);
        if (text == "Can not create output file")
            return "Ausgabedatei nicht erstellt";
        if (text.startsWith("An unknown error"))
            return "Unbekannt: <a href='%1'>%2</a>";
        return QString();
    }
    // A QTranslator without a loaded catalogue counts as empty, and installTranslator then reports
    // failure. This one answers from code, so it has to say that it holds something.
    bool isEmpty() const override { return false; }
};

TEST(TranscodingErrors, TranslatedTextsAreFilledAfterTranslation)
{
    Catalogue catalogue;
    // Qt does not take ownership of the translator, so the local object has to outlive its
    // installation.
    QCoreApplication::installTranslator(&catalogue);
    EXPECT_EQ("Ausgabedatei nicht erstellt", Export::describeTranscodingError(errorOf(25)));
    // The mailto target goes into %1 and the plain address into %2. Had the address been put in
    // before the lookup, the translation would come back with bare placeholders.
    EXPECT_EQ("Unbekannt: <a href='mailto:help@example.org'>help@example.org</a>",
        Export::describeTranscodingError(errorOf(16)));
    QCoreApplication::removeTranslator(&catalogue);
    // The English text returns at once, so a translated text is not kept from one call to the
    // next.
    EXPECT_EQ("Can not create output file", Export::describeTranscodingError(errorOf(25)));
}

} // namespace
