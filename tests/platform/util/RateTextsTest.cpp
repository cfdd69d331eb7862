/*
 * Compares the texts made for bit rates, sample rates and file sizes with tables of expected
 * strings. The fixture puts the default locale on C for each test, so the decimal mark does not
 * depend on the machine, and the last test switches to German to see the mark follow.
 */
#include "Korrin/Util/RateTexts.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

using namespace Korrin::Util;

namespace {

struct RateCase
{
    qint64 value;
    const char* text;
};

class RateTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, which TearDown() puts
        // back, also after the German test.
        m_saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST_F(RateTexts, BitRatesTakeTheLargestUnitWithAtMostOneDecimal)
{
    const RateCase cases[] = {
        { 0, "0 bps" },
        { 800, "800 bps" },
        { 1000, "1 kbps" },
        { 128000, "128 kbps" },
        { 192000, "192 kbps" },
        { 1500000, "1.5 Mbps" },
        { 1411200, "1.4 Mbps" },
        { 8000000, "8 Mbps" },
        { -192000, "-192 kbps" },
    };
    for (const RateCase& rate : cases)
        EXPECT_EQ(FormatBitrate(rate.value), QString::fromLatin1(rate.text)) << rate.value;
    // The smallest value has no positive counterpart in 64 bits, so simply negating it would
    // overflow. Just a non-empty text is asked for.
    EXPECT_FALSE(FormatBitrate(std::numeric_limits<qint64>::min()).isEmpty());
}

TEST_F(RateTexts, SampleRatesKeepEveryWholeHertz)
{
    // Up to three decimals keep each hertz, and trailing zeros go: 22050 / 1000 gives 22.05.
    const RateCase cases[] = {
        { 0, "0 Hz" },
        { 800, "800 Hz" },
        { 8000, "8 kHz" },
        { 11025, "11.025 kHz" },
        { 22050, "22.05 kHz" },
        { 44100, "44.1 kHz" },
        { 48000, "48 kHz" },
        { 96000, "96 kHz" },
    };
    for (const RateCase& rate : cases)
        EXPECT_EQ(FormatSampleRate(rate.value), QString::fromLatin1(rate.text)) << rate.value;
}

TEST_F(RateTexts, FileSizesCountIn1024sWithOneDecimalFromOneMegabyteOn)
{
    struct SizeCase
    {
        unsigned long long bytes;
        // -1 leaves the choice to the function: 1536 bytes are 1.5 KB, shown as "2 KB" by default
        // and as "1.5 KB" with precision 1. TB is the largest unit, so 5 * 2^50 bytes become
        // 5120.0 TB.
        int precision;
        const char* text;
    };
    const SizeCase cases[] = {
        { 0, -1, "0 bytes" },
        { 1023, -1, "1023 bytes" },
        { 1024, -1, "1 KB" },
        { 1536, -1, "2 KB" },
        { 300 * 1024, -1, "300 KB" },
        // Rounding up to 1024 of a unit shows the next unit instead.
        { 1024 * 1024 - 1, -1, "1.0 MB" },
        { 1024 * 1024, -1, "1.0 MB" },
        { 1572864, -1, "1.5 MB" },
        { 2ULL << 30, -1, "2.0 GB" },
        { 5ULL << 40, -1, "5.0 TB" },
        { 5ULL << 50, -1, "5120.0 TB" },
        { 1572864, 2, "1.50 MB" },
        { 1536, 1, "1.5 KB" },
        { 1572864, 0, "2 MB" },
    };
    for (const SizeCase& size : cases)
        EXPECT_EQ(FormatFileSize(size.bytes, size.precision), QString::fromLatin1(size.text))
            << size.bytes << " at precision " << size.precision;
}

TEST_F(RateTexts, FollowTheApplicationLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSampleRate(44100), QStringLiteral("44,1 kHz"));
    EXPECT_EQ(FormatBitrate(1500000), QStringLiteral("1,5 Mbps"));
    EXPECT_EQ(FormatFileSize(1572864, -1), QStringLiteral("1,5 MB"));
}

} // namespace
