// The program's controllers as start-up wires them, around one project timeline: files are added to it by request
// as a drop does, opened and decoded by the media controller, laid out by the timeline controller and composed by the
// composition controller; consumers take the composed streams.
#pragma once

#include "ComposeWorld.h"

#include "../Core/GeneratedMedia.h"
#include "../Editor.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/EmptyStream.h"
#include "logic/Media/Controller.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/SettingsFactory.h"

#include "Timeline/Requests.h"

#include <memory>
#include <string>

namespace CompositionTest {

struct Program
{
    Program()
        : media(&executors, &executors, &executors)
        , timelines(std::make_unique<EmptyStream>())
        , consumer("video")
        , listener("audio")
    {
        GeneratedMedia::initialiseCore();
        timeline = editor.addTimeline();
    }
    ~Program()
    {
        for (auto& record : consumer.records) {
            if (consumer.streamIsObserved(record.get()))
                consumer.remove(record.get());
        }
        for (auto& record : listener.records) {
            if (listener.streamIsObserved(record.get()))
                listener.remove(record.get());
        }
        if (timeline)
            editor.remove(timeline);
        runUntil([] { return false; }, 50);
    }

    void addFile(const std::string& path, long long position)
    {
        const Types::String text(QString::fromStdString(path));
        editor.send(Timeline::FileAddRequest(timeline, &text, position));
    }
    const Timeline::Clip* clipAt(Timeline::TrackType track, long long start) const
    {
        for (const auto& [clip, timing] : timeline->clips) {
            if (timing.track == track && timing.timestamp == start)
                return clip;
        }
        return nullptr;
    }

    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executors;
    Task::Controller tasks;
    Media::Controller media;
    Composition::Controller compositions;
    Timeline::Controller timelines;
    Media::SourceController sources;
    Transition::SettingsFactory transitions;
    TimelineTest::Editor editor;
    VideoConsumer consumer;
    AudioConsumer listener;
    Timeline::Object* timeline = nullptr;
};

} // namespace CompositionTest
