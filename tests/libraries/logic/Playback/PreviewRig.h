// The preview as the program wires it, for tests and benchmarks that play a project from end to end: the program's
// controllers in the order it makes them, and the player's part of the user interface (the video output with its
// frame and event object, the audio output, the position marker and the playback object the playback controller
// plays). Sound goes to the null device, which keeps real time.
#pragma once

#include "../Editor.h"

#include "logic/Composition/Controller.h"
#include "logic/Core/ExecutorFactory.h"
#include "logic/Device/Controller.h"
#include "logic/EmptyStream.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Playback/Controller.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/SettingsFactory.h"

#include "Connection/Synchronizer.h"
#include "Connection/View.h"
#include "Device/View.h"
#include "Playback/View.h"
#include "Timeline/Requests.h"

#include "Korrin/Core/CoreManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QSize>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace PreviewRig {

using State = Playback::Object::State;
using VideoOutput = Device::Output<Media::Video>;
using AudioOutput = Device::Output<Media::Audio>;

// Runs the event loop until `done` holds or `ms` have passed; whether it holds. The thread sleeps between events, as
// the program's does, and looks at `done` at least every 5 ms.
inline bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    look.start(5);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

class Player : public Device::View<VideoOutput>,
               public Device::View<AudioOutput>,
               public Connection::View<VideoOutput, QFrame>,
               public Connection::View<VideoOutput, QObject>,
               public Playback::View
{
public:
    explicit Player(const QSize& size)
        : Message::Details::Agent("Player", false)
    {
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new QFrame(&form);
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        form.resize(size);
        form.show();
    }
    ~Player() override
    {
        if (Message::View<Playback::Object>::isObserved(&playback))
            close();
        if (Message::View<VideoOutput>::isObserved(&video))
            Message::View<VideoOutput>::doRemove(&video);
        if (Message::View<AudioOutput>::isObserved(&audio))
            Message::View<AudioOutput>::doRemove(&audio);
    }

    void open(const Composition::Object* composition)
    {
        marker.parent = composition;
        Message::View<Composition::Marker>::doAdd(&marker, true);
        playback.video = composition->video;
        playback.audio = composition->audio;
        playback.position = &marker;
        Message::View<Playback::Object>::doAdd(&playback, false);
        video.playback = &playback;
        Message::View<VideoOutput>::doAdd(&video, true);
        Connection::View<VideoOutput, QFrame>::addConnection(&video, frame);
        Connection::View<VideoOutput, QObject>::addConnection(&video, &events);
        audio.playback = &playback;
        audio.volume = 1.0;
        Message::View<AudioOutput>::doAdd(&audio, true);
    }
    void close() { Message::View<Playback::Object>::doRemove(&playback); }
    void setState(State state) { Message::View<Playback::Object>::change(&playback).value->state = state; }
    // Moves the marker as the user does.
    void seek(long long ms)
    {
        auto chain = Message::View<Composition::Marker>::change(&marker);
        chain.value->position = ms;
        chain.value->user = true;
    }

    QWidget form;
    QFrame* frame = nullptr;
    QObject events;
    VideoOutput video;
    AudioOutput audio;
    Composition::Marker marker;
    Playback::Object playback;
};

struct Program
{
    using Creators = Task::Object::Executor::Factory<Playback::Controller::Creator>;

    // The playback controller makes its player cores through `creators`, the program's executor factory when null.
    explicit Program(Creators* creators = nullptr)
        : media(&executors, &executors, &executors)
        , playback(creators ? creators : &executors, &executors, &executors)
        , timelines(std::make_unique<EmptyStream>())
    {
        qputenv("SPLICERLY_AUDIO_OUTPUT", "null");
        if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
            Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
        timeline = editor.addTimeline();
    }
    ~Program()
    {
        editor.remove(timeline);
        runUntil([] { return false; }, 200);
    }

    void addFile(const std::string& path, long long position)
    {
        const Types::String text(QString::fromStdString(path));
        editor.send(Timeline::FileAddRequest(timeline, &text, position));
    }
    // The video clip at 0 when `first`, else the one video clip elsewhere.
    const Timeline::Clip* videoClip(bool first) const
    {
        const Timeline::Clip* found = nullptr;
        for (const auto& [clip, timing] : timeline->clips) {
            if (timing.track == Timeline::VideoTrack && (timing.timestamp == 0) == first)
                found = clip;
        }
        return found;
    }

    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executors;
    Task::Controller tasks;
    Device::Controller devices;
    Media::Controller media;
    Playback::Controller playback;
    Composition::Controller compositions;
    Timeline::Controller timelines;
    Media::SourceController sources;
    Transition::SettingsFactory transitions;
    TimelineTest::Editor editor;
    Timeline::Object* timeline = nullptr;
};

} // namespace PreviewRig
