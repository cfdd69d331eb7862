/*
 * Compares the texts that Format makes for durations, frame sizes, sample rates, channel layouts
 * and bit rates with expected strings. The tests that read rates and layouts share a fixture that
 * installs the C locale before a test and puts the former default back afterwards. Its two helpers
 * build preset records, so one expected text can be asserted for a preset and for a Media record
 * through the matching overloads. The duration labels at the end run without the fixture.
 */
#include "Format.h"

#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Conf/SampleInfo.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <vector>

namespace {

// Rates and layout names read in the C locale, untranslated.
class FormatTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale copies the current default, so it has to be read before
        // the next line replaces it; in the other order TearDown would leave the C locale in place
        // for later tests.
        m_saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

    static Korrin::Conf::FrameInfo frame(uint32_t width, uint32_t height)
    {
        Korrin::Conf::FrameInfo info;
        info.width = width;
        info.height = height;
        return info;
    }
    static Korrin::Conf::SampleInfo sample(int rate, Korrin::Conf::ChannelLayout layout)
    {
        Korrin::Conf::SampleInfo info;
        info.Init(Korrin::Conf::SAMPLE_FMT_S16, rate, layout);
        return info;
    }

private:
    QLocale m_saved;
};

TEST_F(FormatTexts, DurationsChangeFormAtAnHourAndAtADay)
{
    // The inputs sit on both sides of each change of form: 3599 is the last without an hour field,
    // 3600 the first with one. Hours keep counting past a day: 25 * 3600 + 61 is 90061 s, shown as
    // 25:01:01. Negative values have no hour field: -61 is 23:58:59 on the day before, shown as
    // 58:59.
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {
        { 0, "00:00" },
        { 59, "00:59" },
        { 61, "01:01" },
        { 3599, "59:59" },
        { 3600, "01:00:00" },
        { 86399, "23:59:59" },
        { 86400, "24:00:00" },
        { 25 * 3600 + 61, "25:01:01" },
        { 360000, "100:00:00" },
        { -1, "59:59" }, // a clock difference past midnight counts back from it
        { -61, "58:59" },
    };
    for (const auto& duration : cases)
        EXPECT_EQ(Format::time(duration.seconds), QString::fromLatin1(duration.text)) << duration.seconds;
}

TEST_F(FormatTexts, MillisecondsBecomeATimeOfDayThatWrapsAtADay)
{
    EXPECT_EQ(Format::msToQTime(0), QTime(0, 0));
    // 3723004 is 3600000 + 120000 + 3000 + 4, one value in every field, so swapped fields would
    // show.
    EXPECT_EQ(Format::msToQTime(3723004), QTime(1, 2, 3, 4));
    EXPECT_EQ(Format::msToQTime(86400000 + 1500), QTime(0, 0, 1, 500));
    // Asks just for a valid time; which one a negative input gives is left open.
    EXPECT_TRUE(Format::msToQTime(-1).isValid());
}

TEST_F(FormatTexts, ShapeRatiosAreReducedFrameSizes)
{
    // Both numbers are divided by their greatest common divisor: 1440x1080 by 360 gives 4:3, and
    // 1366x768 by 2 gives 683:384, which is not rounded to a familiar ratio.
    const struct
    {
        uint32_t width, height;
        const char* text;
    } cases[] = {
        { 1920, 1080, "1920x1080 16:9" }, { 1280, 720, "1280x720 16:9" }, { 1440, 1080, "1440x1080 4:3" },
        { 1024, 768, "1024x768 4:3" }, { 720, 576, "720x576 5:4" }, { 1000, 1000, "1000x1000 1:1" },
        { 1366, 768, "1366x768 683:384" }, { 640, 0, "640x0" }, // no ratio without a height
    };
    for (const auto& size : cases) {
        Media::Video video;
        video.width = int(size.width);
        video.height = int(size.height);
        EXPECT_EQ(Format::videoSettings(frame(size.width, size.height)), QString::fromLatin1(size.text));
        EXPECT_EQ(Format::videoSettings(&video), QString::fromLatin1(size.text));
    }
}

TEST_F(FormatTexts, ProjectSettingsAreTheSameFromRecordsAndFromPresets)
{
    Media::Video video;
    video.width = 1280;
    video.height = 720;
    Media::Audio audio;
    audio.sampleRate = 44100;
    audio.channelLayout = Korrin::Conf::CH_LAYOUT_STEREO;
    // Rates appear in kHz without trailing zeros: 44100 gives 44.1, and 48000 below gives 48.
    const QString expected = QStringLiteral("1280x720 16:9 44.1 kHz stereo");
    EXPECT_EQ(Format::projectSettings(&video, &audio), expected);
    EXPECT_EQ(Format::projectSettings(frame(1280, 720), sample(44100, Korrin::Conf::CH_LAYOUT_STEREO)), expected);

    audio.sampleRate = 48000;
    audio.channelLayout = Korrin::Conf::CH_LAYOUT_5POINT1;
    EXPECT_EQ(Format::projectSettings(&video, &audio), QStringLiteral("1280x720 16:9 48 kHz 5.1"));
}

TEST_F(FormatTexts, MissingRecordsGiveEmptyTexts)
{
    Media::Video video;
    Media::Audio audio;
    // One missing record empties the whole text; the half that is known is not shown alone.
    EXPECT_EQ(Format::projectSettings(nullptr, &audio), QString());
    EXPECT_EQ(Format::projectSettings(&video, nullptr), QString());
    // The cast picks the record overload, as videoSettings also takes a FrameInfo.
    EXPECT_EQ(Format::videoSettings(static_cast<const Media::Video*>(nullptr)), QString());
    EXPECT_EQ(Format::audioSettings(static_cast<const Media::Audio*>(nullptr), 1, 1), QString());
}

TEST_F(FormatTexts, BitRateRangesShowOneRateWhenTheirEndsAreEqual)
{
    Media::Audio audio;
    audio.sampleRate = 48000;
    audio.channelLayout = Korrin::Conf::CH_LAYOUT_MONO;
    const auto preset = sample(48000, Korrin::Conf::CH_LAYOUT_MONO);
    // Rates are bits per second divided by 1000. The ends keep the order they are given in, so
    // 192000 and 96000 read from high to low.
    const struct
    {
        qint64 first, second;
        const char* text;
    } cases[] = {
        { 192000, 192000, "192 kbps 48 kHz mono" },
        { 96000, 192000, "96 kbps - 192 kbps 48 kHz mono" },
        { 192000, 96000, "192 kbps - 96 kbps 48 kHz mono" },
    };
    for (const auto& range : cases) {
        EXPECT_EQ(Format::audioSettings(&audio, range.first, range.second), QString::fromLatin1(range.text));
        EXPECT_EQ(Format::audioSettings(preset, range.first, range.second), QString::fromLatin1(range.text));
    }
}

TEST_F(FormatTexts, AnUnknownLayoutShowsTheLookupsName)
{
    Media::Audio audio;
    audio.sampleRate = 22050;
    audio.channelLayout = 99;
    Media::Video video;
    video.width = 320;
    video.height = 240;
    EXPECT_EQ(Format::projectSettings(&video, &audio), QStringLiteral("320x240 4:3 22.05 kHz unknown"));
}

struct DurationCase
{
    long long ms;
    QString significant;
    QString full;
    QString fullWithMs;
};

TEST(FormatDurationTexts, SignificantPartsAndFullLabels)
{
    // Parts that are zero are left out of the significant text, so 0 gives an empty one and
    // 3600000 just 1h. The full label without milliseconds cuts them off instead of rounding: 750
    // stays 00:00:00.
    const std::vector<DurationCase> cases = {
        { 0, "", "00:00:00", "00:00:00.000" },
        { 40, "40ms", "00:00:00", "00:00:00.040" },
        { 750, "750ms", "00:00:00", "00:00:00.750" },
        { 1500, "1s 500ms", "00:00:01", "00:00:01.500" },
        { 90000, "1m 30s", "00:01:30", "00:01:30.000" },
        { 3600000, "1h", "01:00:00", "01:00:00.000" },
        { 3725500, "1h 2m 5s 500ms", "01:02:05", "01:02:05.500" },
        { 360000000, "100h", "100:00:00", "100:00:00.000" },
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(Format::formatSignificant(c.ms), c.significant);
        EXPECT_EQ(Format::formatFull(c.ms, false), c.full);
        EXPECT_EQ(Format::formatFull(c.ms, true), c.fullWithMs);
    }
}

} // namespace
