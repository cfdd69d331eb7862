/*
 * Checks a timeline's timings and links, and a composition's ranges, returning one text line per
 * violation found. The timeline check passes a single report through the clip, video track and
 * link passes in turn, so its lines come out in that order. The composition check works apart from
 * these: it rebuilds the spans the timeline calls for and compares them as a multiset with the
 * ranges present. Nothing is changed, and a violation does not stop the later checks.
 */
#include "logic/Timeline/Audit.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <tuple>

namespace Timeline {

namespace {

constexpr long long MIN = Clip::MIN_DURATION;

class Report
{
public:
    explicit Report(const Object& timeline)
        : timeline(timeline)
    { }

    // The clip serves as a lookup key and is printed as a pointer, so one that is no longer on the
    // timeline can be reported too; its line then lacks the bracketed timing.
    template <class... Parts> void fail(const Clip* clip, const Parts&... parts)
    {
        std::ostringstream line;
        line << "clip " << clip;
        if (const auto placed = timeline.clips.find(clip); placed != timeline.clips.end()) {
            const ClipTiming& t = placed->second;
            line << " [track " << t.track << " level " << t.trackLevel << " at " << t.timestamp << " for " << t.duration
                 << " transition " << t.transitionDuration << "]";
        }
        line << ": ";
        (line << ... << parts);
        lines.push_back(line.str());
    }

    // Held by reference: the timeline must outlive the report.
    const Object& timeline;
    std::vector<std::string> lines;
};

void checkClips(Report& report)
{
    for (const auto& [clip, t] : report.timeline.clips) {
        if (t.duration < MIN)
            report.fail(clip, "duration below ", MIN);
        if (t.track != VideoTrack && t.track != VideoAudioTrack && t.transitionDuration != 0)
            report.fail(clip, "transition off the video tracks");
        if (t.timestamp < 0)
            report.fail(clip, "starts before 0");
        // A source of 10000 entered at 4000 leaves room for 6000 at most. Both bounds are clamped
        // so that a source shorter than MIN still allows a clip at position 0 with a duration of
        // MIN.
        if (clip->unlimitedDuration) {
            if (t.sourcePosition != 0)
                report.fail(clip, "still clip with a source position");
        } else if (t.sourcePosition < 0 || t.sourcePosition > std::max(0LL, t.sourceDuration - MIN)
            || t.duration > std::max(MIN, t.sourceDuration - t.sourcePosition)) {
            report.fail(clip, "source window outside its source");
        }
    }
}

// Walks the track by start time, each clip overlapping the one before by that one's transition. A
// clip at 0 lasting 5000 with a transition of 1000 puts the next start at 4000, and those 1000
// also count against the next clip's free time.
void checkVideoTrack(Report& report)
{
    const Object::Track video = report.timeline.trackTiming(VideoTrack);
    long long expected = 0;
    long long incoming = 0;
    for (auto entry = video.begin(); entry != video.end(); ++entry) {
        const ClipTiming& t = report.timeline.clips.at(entry->second);
        if (t.timestamp != expected)
            report.fail(entry->second, "video track not packed: expected start ", expected);
        if (t.transitionDuration < 0 || t.duration - incoming - t.transitionDuration < MIN)
            report.fail(entry->second, "transitions leave less than ", MIN, " ms free");
        const auto next = std::next(entry);
        // The next clip's own turn fails on this overlap as well, through `incoming`; this line
        // names the clip that holds the transition.
        if (next != video.end() && t.transitionDuration > report.timeline.clips.at(next->second).duration - MIN)
            report.fail(entry->second, "transition longer than the next clip allows");
        incoming = t.transitionDuration;
        // Built on the actual start, not the expected one, so a single gap is reported once
        // instead of for every later clip.
        expected = t.timestamp + t.duration - t.transitionDuration;
    }
}

void checkLinks(Report& report)
{
    const Object& timeline = report.timeline;
    for (const auto& [clip, t] : timeline.clips) {
        const auto link = timeline.links.find(clip);
        const bool follows = t.track == VideoAudioTrack || t.track == LinkedAudioTrack || t.track == TitleTrack;
        if (!follows) {
            if (link != timeline.links.end())
                report.fail(clip, "linked although on track ", t.track);
            continue;
        }
        if (link == timeline.links.end()) {
            // Linked audio and titles placed while the video track was empty stay unlinked until they are moved.
            if (t.track == VideoAudioTrack)
                report.fail(clip, "own audio not linked to a video clip");
            continue;
        }
        const auto master = timeline.clips.find(link->second.master);
        if (master == timeline.clips.end() || master->second.track != VideoTrack) {
            report.fail(clip, "linked to a clip that is not on the video track");
            continue;
        }
        if (t.timestamp != master->second.timestamp + link->second.offset)
            report.fail(clip, "not at its master's start plus offset ", link->second.offset);
        if (t.track == VideoAudioTrack) {
            const ClipTiming& m = master->second;
            if (!t.sameTimesAs(m))
                report.fail(clip, "own audio differs from its video clip");
        }
    }
    // The loop above starts from the clips and so cannot meet a link whose clip is gone.
    for (const auto& entry : timeline.links) {
        if (!timeline.clips.count(entry.first))
            report.fail(entry.first, "link of a clip that is not on the timeline");
    }
}

using Span = std::tuple<long long, long long, int>;

// A multiset, because equal spans must be counted: two ranges where one is due is a difference.
std::multiset<Span> expectedSpans(const Object& timeline)
{
    std::multiset<Span> spans;
    long long length = 0;
    for (const auto& [clip, t] : timeline.clips) {
        // Broken clips get no span of their own but still extend the whole range.
        length = std::max(length, t.timestamp + t.duration);
        if (!clip->broken)
            spans.emplace(t.timestamp, t.timestamp + t.duration, t.track);
    }
    spans.emplace(0, length, 0);
    const Object::Track video = timeline.trackTiming(VideoTrack);
    // Comes on top of the title's own span, and is due even when the title is broken.
    for (const auto& [start, clip] : video) {
        if (clip->type == TitleTrack)
            spans.emplace(start, start + timeline.clips.at(clip).duration, VideoTrack);
    }
    if (!video.empty()) {
        const Clip* last = video.rbegin()->second;
        const ClipTiming& t = timeline.clips.at(last);
        // With no clip following, the closing transition runs against a blank: a clip ending at
        // 9000 with a transition of 1000 needs [8000, 9000). The sound gets one only if the last
        // own audio starts together with this clip.
        if (last->transition && t.transitionDuration != 0) {
            const long long end = t.timestamp + t.duration;
            spans.emplace(end - t.transitionDuration, end, VideoTrack);
            const Object::Track sound = timeline.trackTiming(VideoAudioTrack);
            if (!sound.empty() && sound.rbegin()->first == t.timestamp)
                spans.emplace(end - t.transitionDuration, end, VideoAudioTrack);
        }
    }
    return spans;
}

std::string text(const std::multiset<Span>& spans)
{
    std::ostringstream line;
    for (const auto& [from, to, level] : spans)
        line << " [" << from << ", " << to << ")@" << level;
    return line.str();
}

} // namespace

std::vector<std::string> Audit::checkComposition(const Object& timeline, const Composition::Object& composition)
{
    std::vector<std::string> lines;
    std::multiset<Span> actual;
    for (const Composition::Range* range : composition.ranges) {
        if (!range) {
            lines.push_back("a null range in the composition");
            continue;
        }
        actual.emplace(range->from, range->to, range->level);
    }
    const std::multiset<Span> expected = expectedSpans(timeline);
    if (actual != expected)
        lines.push_back("composition ranges" + text(actual) + " differ from the timeline's" + text(expected));
    // The null and membership tests come first, so `range` is read only when it is one of the
    // composition's ranges. Its end is left to the comparison above.
    if (!composition.range || !composition.ranges.count(composition.range) || composition.range->from != 0
        || composition.range->level != 0)
        lines.push_back("the whole range is missing or misplaced");
    return lines;
}

std::vector<std::string> Audit::check(const Object& timeline)
{
    Report report(timeline);
    checkClips(report);
    checkVideoTrack(report);
    checkLinks(report);
    return report.lines;
}

} // namespace Timeline
