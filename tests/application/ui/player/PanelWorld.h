// Stand-ins for the player's neighbours, which take and apply the player's requests at once: the owner of playback
// records (it can hold back new streams, as a playback controller still building them does), the owner of a
// composition with its main range and video and audio formats, and the owner of a video output. Also a reading of
// the LED display back into a time.
#pragma once

#include "LedFormatter.h"
#include "PlayerControlPanel.h"

#include "Composition/Object.h"
#include "Device/Output.h"
#include "Message/View.h"
#include "Playback/Object.h"

#include "widget/QLedMatrix.h"

#include <QString>

namespace PlayerTest {

using State = Playback::Object::State;

// Owns every playback record added to it and applies change requests as they come.
class PlaybackOwner : public Message::View<Playback::Object>
{
public:
    PlaybackOwner()
        : Message::Details::Agent("Test::PlaybackController", false)
    {
        ownAllNewObjects(true);
    }
    ~PlaybackOwner() override { ownAllNewObjects(false); }

    // While set, requested streams are kept back until deliverStreams().
    bool holdStreams = false;
    int changes = 0;

    void deliverStreams(const Playback::Object* record)
    {
        holdStreams = false;
        auto chain = change(record);
        chain.value->video = heldVideo;
        chain.value->audio = heldAudio;
    }
    // What the running player does: moves nothing itself, but reports its state.
    void setState(const Playback::Object* record, State state)
    {
        auto chain = change(record);
        chain.value->state = state;
    }
    void setWaiting(const Playback::Object* record, bool waiting)
    {
        auto chain = change(record);
        chain.value->isWaiting = waiting;
    }

protected:
    void changeRequested(Playback::Object* owned, Playback::Object* value) override
    {
        ++changes;
        if (holdStreams) {
            heldVideo = value->video;
            heldAudio = value->audio;
            value->video = owned->video;
            value->audio = owned->audio;
        }
        Message::View<Playback::Object>::changeRequested(owned, value);
    }

private:
    const Media::Video* heldVideo = nullptr;
    const Media::Audio* heldAudio = nullptr;
};

// A composition of `length` ms in a `width` x `height` frame, with its main range and formats, owned here.
class CompositionOwner : public Message::View<Composition::Object>,
                         public Message::View<Composition::Range>,
                         public Message::View<Media::Video>,
                         public Message::View<Media::Audio>
{
public:
    CompositionOwner(long long length, int width, int height, bool withVideo = true)
        : Message::Details::Agent("Test::Compositions", false)
    {
        video.width = width;
        video.height = height;
        range.to = length;
        range.parent = &composition;
        Message::View<Media::Video>::doAdd(&video, true);
        Message::View<Media::Audio>::doAdd(&audio, true);
        Message::View<Composition::Range>::doAdd(&range, true);
        composition.range = &range;
        composition.ranges = { &range };
        if (withVideo) {
            composition.video = &video;
            composition.videos = { &video };
        }
        composition.audio = &audio;
        composition.audios = { &audio };
        Message::View<Composition::Object>::doAdd(&composition, true);
    }
    ~CompositionOwner() override
    {
        if (Message::View<Composition::Object>::isOwned(&composition))
            remove();
        Message::View<Composition::Range>::doRemove(&range);
        Message::View<Media::Audio>::doRemove(&audio);
        Message::View<Media::Video>::doRemove(&video);
    }
    void remove() { Message::View<Composition::Object>::doRemove(&composition); }
    void resize(int width, int height)
    {
        auto chain = Message::View<Media::Video>::change(&video);
        chain.value->width = width;
        chain.value->height = height;
    }
    void setRange(long long from, long long to)
    {
        auto chain = Message::View<Composition::Range>::change(&range);
        chain.value->from = from;
        chain.value->to = to;
    }

    Composition::Object composition;
    Composition::Range range;
    Media::Video video;
    Media::Audio audio;
};

// Owns a video output, as the player view does.
class OutputOwner : public Message::View<Device::Output<Media::Video>>
{
public:
    OutputOwner()
        : Message::Details::Agent("Test::PlayerView", false)
    {
        doAdd(&output, true);
    }
    ~OutputOwner() override { doRemove(&output); }
    Device::Output<Media::Video> output;
};

// Moves a marker it does not own, as the playback controller moves the playback position.
class MarkerMover : public Message::View<Composition::Marker>
{
public:
    explicit MarkerMover(const Composition::Marker* marker)
        : Message::Details::Agent("Test::MarkerMover", false)
        , marker(marker)
    {
        observe(marker);
    }
    void moveTo(long long position, bool user = false)
    {
        auto chain = change(marker);
        chain.value->position = position;
        chain.value->user = user;
    }
    int changes = 0;

protected:
    void changed(const Composition::Marker*, const Composition::Marker*) override { ++changes; }
    using Message::View<Composition::Marker>::changed;

private:
    const Composition::Marker* marker;
};

// The glyph columns of the display, left to right, and the field (0 hours ... 3 milliseconds) of each.
inline const int kGlyphColumns[9] = { 0, 6, 14, 20, 28, 34, 42, 48, 54 };
inline const int kGlyphFields[9] = { 0, 0, 1, 1, 2, 2, 3, 3, 3 };

// The digits a matrix of the formatter shows, "HH:MM:SS.mmm", '?' for a glyph that is no digit.
inline QString readDigits(const QVector<QVector<int>>& matrix)
{
    QString text;
    for (int g = 0; g < 9; ++g) {
        QChar found('?');
        for (int digit = 0; digit < 10; ++digit) {
            bool same = true;
            for (int i = 0; i < 5 && same; ++i) {
                for (int r = 0; r < 7 && same; ++r)
                    same = (matrix[kGlyphColumns[g] + i][r] != 0)
                        == (PlayerControlPanel::LedFormatter::nums[digit][i][r] != 0);
            }
            if (same) {
                found = QChar('0' + digit);
                break;
            }
        }
        text += found;
        if (g == 1 || g == 3)
            text += ':';
        if (g == 5)
            text += '.';
    }
    return text;
}

// The display's lit cells as a formatter matrix: +1 for the active colour, -1 for the idle one, 0 for unlit.
inline QVector<QVector<int>> readMatrix(const QLedMatrix& led, QRgb active, QRgb idle)
{
    QVector<QVector<int>> matrix(led.columnCount(), QVector<int>(led.rowCount(), 0));
    for (int c = 0; c < led.columnCount(); ++c) {
        for (int r = 0; r < led.rowCount(); ++r) {
            const QRgb colour = led.colorAt(r, c);
            matrix[c][r] = colour == active ? 1 : colour == idle ? -1 : 0;
        }
    }
    return matrix;
}

// The time the display shows, in ms; -1 when it shows no time.
inline long long readTime(const QLedMatrix& led, QRgb active, QRgb idle)
{
    const QString text = readDigits(readMatrix(led, active, idle));
    if (text.contains('?'))
        return -1;
    const long long h = text.mid(0, 2).toLongLong();
    const long long m = text.mid(3, 2).toLongLong();
    const long long s = text.mid(6, 2).toLongLong();
    const long long f = text.mid(9, 3).toLongLong();
    return ((h * 60 + m) * 60 + s) * 1000 + f;
}

} // namespace PlayerTest
