// The twenty condition names over small real projects: one project per row, the value of every name.
#include "AvailabilityWorld.h"

#include <gtest/gtest.h>

namespace AvailabilityTest {
namespace {

// The six names without a rule of their own hold in every project.
const QStringList alwaysOn = { Action::COND_EDITABLE, Action::COND_PROJECT, Action::COND_PROJECT_SETTINGS,
    Action::COND_TIMELINE, Action::COND_POSITIONING, Action::COND_WORKSPACE };

const Placement video { VideoTrack, 0, 5000 };
const Placement nextVideo { VideoTrack, 5000, 5000 };
const Placement ownSound { VideoAudioTrack, 0, 5000 };
const Placement freeAudio { FreeAudioTrack, 0, 3000 };
const Placement title { TitleTrack, 0, 3000 };

struct Project
{
    const char* name;
    std::vector<Placement> clips;
    std::vector<std::pair<int, int>> links; // master, linked (indices into clips)
    std::vector<int> selected;
    std::vector<int> removed; // taken off the timeline after the selection was made
    long long position; // of the marker; -1: no composition shown
    QStringList holding; // besides alwaysOn
    int titleOnVideoTrack = -1; // index of a clip on track 1 that is made a title
};

// A project with a selected video clip and the marker inside it: everything but redo and paste holds.
const QStringList busy
    = { Action::COND_EXPORT, Action::COND_COMPOSITION, Action::COND_FULLSCREEN, Action::COND_SELECTION,
          Action::COND_VIDEOSELECTED, Action::COND_SPLIT, Action::COND_INSPECTOR, Action::COND_GOFORWARD,
          Action::COND_GOBACKWARD, Action::COND_VOICEOVER, Action::COND_SLIDESHOW, Action::COND_UNDO };

const Project projects[] = {
    // An empty timeline has no composition to show or export.
    { "EmptyProject", {}, {}, {}, {}, 0, {} },
    { "NothingShown", { video }, {}, {}, {}, -1, { Action::COND_EXPORT, Action::COND_SLIDESHOW, Action::COND_UNDO } },
    { "VideoSelectedInTheMiddle", { video }, {}, { 0 }, {}, 2000, busy },
    { "SelectedClipRemovedFromTheTimeline", { video, nextVideo }, {}, { 0 }, { 0 }, 2000,
        busy
            - QStringList { Action::COND_SELECTION, Action::COND_VIDEOSELECTED, Action::COND_SPLIT,
                Action::COND_INSPECTOR } },
    { "SplitTenMillisecondsAfterTheStart", { video }, {}, { 0 }, {}, 10, busy },
    { "NoSplitNineMillisecondsAfterTheStart", { video }, {}, { 0 }, {}, 9, busy - QStringList { Action::COND_SPLIT } },
    { "SplitTenMillisecondsBeforeTheEnd", { video }, {}, { 0 }, {}, 4990, busy },
    { "NoSplitNineMillisecondsBeforeTheEnd", { video }, {}, { 0 }, {}, 4991,
        busy - QStringList { Action::COND_SPLIT } },
    { "AllSelectedOnTrackTwo", { video, ownSound }, { { 0, 1 } }, { 1 }, {}, 2000,
        busy - QStringList { Action::COND_VIDEOSELECTED, Action::COND_SPLIT } },
    { "VideoWithItsOwnSound", { video, ownSound }, { { 0, 1 } }, { 0, 1 }, {}, 2000, busy },
    { "VideoOwnSoundAndFreeAudio", { video, ownSound, freeAudio }, { { 0, 1 } }, { 0, 1, 2 }, {}, 2000,
        busy - QStringList { Action::COND_INSPECTOR } },
    { "VideoAndTitle", { video, title }, {}, { 0, 1 }, {}, 2000, busy - QStringList { Action::COND_INSPECTOR } },
    { "TitleAlone", { video, title }, {}, { 1 }, {}, 2000,
        busy - QStringList { Action::COND_INSPECTOR, Action::COND_VIDEOSELECTED } },
    { "AtTheRangeEnd", { video }, {}, { 0 }, {}, 5000,
        busy - QStringList { Action::COND_GOFORWARD, Action::COND_VOICEOVER, Action::COND_SPLIT } },
    { "TitlesAndAudioOnly", { title, freeAudio }, {}, {}, {}, 1000,
        { Action::COND_EXPORT, Action::COND_COMPOSITION, Action::COND_FULLSCREEN, Action::COND_GOFORWARD,
            Action::COND_GOBACKWARD, Action::COND_UNDO } },
    // Track 1 holds a clip, but none made from a file's video: a voice-over can be recorded, no slideshow made.
    { "TitleOnTheVideoTrack", { video }, {}, {}, {}, 2000,
        { Action::COND_EXPORT, Action::COND_COMPOSITION, Action::COND_FULLSCREEN, Action::COND_GOFORWARD,
            Action::COND_GOBACKWARD, Action::COND_VOICEOVER, Action::COND_UNDO },
        0 },
};

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

class ConditionTable : public testing::TestWithParam<Project>
{
};

TEST_P(ConditionTable, EveryNameHasItsValue)
{
    const Project& project = GetParam();
    AvailabilityWorld world;
    std::vector<const Clip*> clips;
    if (!project.clips.empty()) {
        world.edit([&](Object& e) {
            for (const Placement& placement : project.clips) {
                Clip* clip = world.clipIn(e, placement);
                if (static_cast<int>(clips.size()) == project.titleOnVideoTrack)
                    clip->type = TitleTrack;
                clips.push_back(clip);
            }
            for (const auto& [master, linked] : project.links)
                e.addLink(clips[master], clips[linked], 0);
        });
    }
    std::vector<const Clip*> selected;
    for (int index : project.selected)
        selected.push_back(clips[index]);
    world.select(selected);
    if (!project.removed.empty()) {
        world.edit([&](Object& e) {
            for (int index : project.removed)
                e.clips.erase(clips[index]);
        });
    }
    if (project.position >= 0)
        world.showProjectComposition(project.position);
    world.registerAll();
    EXPECT_EQ(sorted(world.enabledNames()), sorted(project.holding + alwaysOn));
}

INSTANTIATE_TEST_SUITE_P(Projects, ConditionTable, testing::ValuesIn(projects),
    [](const testing::TestParamInfo<Project>& info) { return std::string(info.param.name); });

TEST(Conditions, EveryRuleIsFalseBeforeATimelineIsSet)
{
    Action::Conditions conditions({});
    for (const QString& name : allNames())
        EXPECT_EQ(conditions.value(name), alwaysOn.contains(name)) << name.toStdString();
    EXPECT_TRUE(conditions.value(QStringLiteral("EMPTY")));
}

} // namespace
} // namespace AvailabilityTest
