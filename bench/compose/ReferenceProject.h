// The reference project of the composition and export tools, made as the program makes a project: the program's
// controllers, the two files added through the timeline controller one after the other, and a crossfade of the given
// length on the first clip. The project has the files' format, 1280 x 720 at 25 fps: composing into another size would
// add a scaling step the ffmpeg command does not do.
#pragma once

#include "CompositionWorld.h"
#include "ProgramControllers.h"

#include "logic/Transition/Kinds.h"

#include "Timeline/Requests.h"

#include <QString>

class ReferenceProject : private ProgramControllers
{
public:
    // `sampleRate` 0 leaves the project's own.
    ReferenceProject(const char* first, const char* second, long long crossfade, int sampleRate = 0)
    {
        auto* project = new Timeline::Object();
        project->width = 1280;
        project->height = 720;
        if (sampleRate > 0)
            project->sampleRate = sampleRate;
        timeline = editor.addTimeline(project);
        add(first, 0, 2);
        add(second, -1, 4);
        if (const Timeline::Clip* clip = videoClipAt(0))
            editor.send(Timeline::TransitionAddRequest(timeline, clip, new Transition::Crossfade, crossfade));
    }
    ~ReferenceProject()
    {
        editor.remove(timeline);
        CompositionTest::runUntil([] { return false; }, 50);
    }
    ReferenceProject(const ReferenceProject&) = delete;
    ReferenceProject& operator=(const ReferenceProject&) = delete;

    Timeline::Object* timeline = nullptr;

private:
    // Adds a file at `at` (-1: after the last clip) and waits until the timeline holds `clips` clips.
    void add(const char* file, long long at, std::size_t clips)
    {
        const Types::String path(QString::fromLocal8Bit(file));
        editor.send(Timeline::FileAddRequest(timeline, &path, at));
        CompositionTest::runUntil([&] { return timeline->clips.size() >= clips; }, 60000);
    }
    const Timeline::Clip* videoClipAt(long long start) const
    {
        for (const auto& [clip, timing] : timeline->clips) {
            if (timing.track == Timeline::VideoTrack && timing.timestamp == start)
                return clip;
        }
        return nullptr;
    }
};
