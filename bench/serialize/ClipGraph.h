/*
 * Builds a linked graph of clips in memory for the archive to write, and frees the copy that is
 * read back. The records refer to each other by raw pointers and own nothing they point at. In a
 * built graph the owner is Graph, through its vectors of unique_ptr; a graph read back has no such
 * owner, so deleteRead takes it apart. Each record lists its fields in one template, which an
 * archive walks in order.
 */
#pragma once

// Records shaped like a timeline's clips, for timing the archive: a timeline holding clips by pointer with their
// placements by value, clips pointing at shared files, names as shared strings and some preview pictures.

#include "serialize/ISerializable.h"
#include "serialize/ObjectFactory.h"
#include "serialize/Record.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <QImage>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Bench {

using Serialize::field;

// The path is borrowed, so deleting a File leaves its string alone.
class File : public Serialize::ISerializable
{
    SERIALIZE_ARCHIVED(File, "Bench::File")
    Types::String const* path = nullptr;
    long long size = 0;
    std::string format;
    bool isOpened = false;

    // Names and order are part of the format: TapePlayer, for one, throws when a name differs from
    // the one written at that place.
    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "path", path);
        field(archive, "size", size);
        field(archive, "format", format);
        field(archive, "isOpened", isOpened);
    }
};
SERIALIZE_REGISTER(File)

class Timing : public Serialize::ISerializable
{
    SERIALIZE_ARCHIVED(Timing, "Bench::Timing")
    int track = 0;
    int trackLevel = 0;
    // Graph leaves sourcePosition and transitionDuration at 0, like trackLevel above.
    long long timestamp = 0, sourceDuration = 0, sourcePosition = 0, duration = 0, transitionDuration = 0;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "track", track);
        field(archive, "trackLevel", trackLevel);
        field(archive, "timestamp", timestamp);
        field(archive, "sourceDuration", sourceDuration);
        field(archive, "sourcePosition", sourcePosition);
        field(archive, "duration", duration);
        field(archive, "transitionDuration", transitionDuration);
    }
};
SERIALIZE_REGISTER(Timing)

class Timeline;

class Clip : public Serialize::ISerializable
{
    SERIALIZE_ARCHIVED(Clip, "Bench::Clip")
    Timeline const* timeline = nullptr;
    int type = 1;
    Types::String const* name = nullptr;
    Types::Image const* preview = nullptr;
    File const* file = nullptr;
    int angle = 0;
    int volume = 100;
    double speed = 1.0;
    bool broken = false;
    long long sourceDuration = 0;
    // Graph leaves this empty, and deleteRead does not follow it: it deletes the clips that are
    // keys of the timeline's map.
    std::deque<Clip const*> effects;

    // Defined below Timeline, where the type behind the timeline pointer is complete.
    template <class Archive> void InteractionWithArchive(Archive& archive);
};
SERIALIZE_REGISTER(Clip)

class Timeline : public Serialize::ISerializable
{
    SERIALIZE_ARCHIVED(Timeline, "Bench::Timeline")
    std::map<Clip const*, Timing> clips;

    // The map is keyed by pointer, so it iterates in address order, not by timestamp.
    template <class Archive> void InteractionWithArchive(Archive& archive) { field(archive, "clips", clips); }
};
SERIALIZE_REGISTER(Timeline)

template <class Archive> void Clip::InteractionWithArchive(Archive& archive)
{
    // Closes a cycle, timeline to clip and back, so an archive must recognise an object it has
    // already met.
    field(archive, "timeline", timeline);
    field(archive, "type", type);
    field(archive, "name", name);
    field(archive, "preview", preview);
    field(archive, "file", file);
    field(archive, "angle", angle);
    field(archive, "volume", volume);
    field(archive, "speed", speed);
    field(archive, "broken", broken);
    field(archive, "sourceDuration", sourceDuration);
    field(archive, "effects", effects);
}

// A timeline of `count` clips, two per file, the first `pictures` clips with a preview of their own.
class Graph
{
public:
    // With pictures above 0 a GUI application must exist first, because QPixmap needs one.
    Graph(int count, int pictures)
    {
        for (int i = 0; i < count; ++i) {
            // Held by unique_ptr so that the address stays valid while the vector grows; clips and
            // files keep raw pointers to it.
            strings.push_back(std::make_unique<Types::String>(QStringLiteral("clip %1.mp4").arg(i)));
            // Even clips open a new file and odd ones reuse the last: clips 4 and 5 share
            // files[2], whose path is the very string that names clip 4. Clip 0 is even, so
            // files.back() always exists.
            if (i % 2 == 0) {
                files.push_back(std::make_unique<File>());
                files.back()->path = strings.back().get();
                files.back()->size = 1000000 + i;
                files.back()->format = "mp4";
                files.back()->isOpened = true;
            }
            auto clip = std::make_unique<Clip>();
            // Points into this Graph, so a built Graph must stay where it is; a moved one would
            // leave its clips pointing at the old timeline.
            clip->timeline = &timeline;
            clip->name = strings.back().get();
            clip->file = files.back().get();
            clip->sourceDuration = 4000 + i;
            clip->speed = 1.0 + i / 1000.0;
            if (i < pictures) {
                QImage image(32, 18, QImage::Format_RGB32);
                // The remainder keeps the hue within 0 to 359: picture 49 gets 343, picture 52
                // gets 364 - 360 = 4.
                image.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
                images.push_back(std::make_unique<Types::Image>(QPixmap::fromImage(image)));
                clip->preview = images.back().get();
            }
            // Inserts a default Timing under the clip's address, which stays the same when the
            // unique_ptr is moved into clips below.
            Timing& timing = timeline.clips[clip.get()];
            timing.track = 1 + i % 2;
            // Clip 3 lies on track 2 from 12000 to 16000, and clip 4 starts at 16000 on track 1.
            timing.timestamp = 4000LL * i;
            timing.duration = 4000;
            timing.sourceDuration = 4000;
            clips.push_back(std::move(clip));
        }
    }

    Timeline timeline;
    std::vector<std::unique_ptr<Clip>> clips;
    std::vector<std::unique_ptr<File>> files;
    std::vector<std::unique_ptr<Types::String>> strings;
    std::vector<std::unique_ptr<Types::Image>> images;
};

// Deletes a timeline read back, with the clips and files it reaches.
inline void deleteRead(Serialize::ISerializable* root)
{
    // A null root or one of another type gives null here, and nothing is freed.
    auto* timeline = dynamic_cast<Timeline*>(root);
    if (!timeline)
        return;
    // Two clips can share a file; the set keeps each one once, so none is deleted twice.
    std::set<File const*> files;
    for (auto const& entry : timeline->clips) {
        // The file pointer must be taken before the clip holding it is deleted.
        files.insert(entry.first->file);
        delete entry.first;
    }
    for (File const* file : files)
        delete file;
    // Last, since the loop above walks its map. The keys dangle by now, but destroying the map
    // does not follow them.
    delete timeline;
}

} // namespace Bench
