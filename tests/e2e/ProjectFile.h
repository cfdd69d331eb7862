// What a project bundle written by the program holds, read back with the program's own reader and kept as plain
// values, so a test can compare two files or check a file against what a step of the session did.
#pragma once

#include <QString>
#include <QTransform>

#include <ostream>
#include <vector>

namespace EndToEnd {

// One item of a title: its kind (1 text, 2 picture), its place in the 1280 x 720 title space and a text's width.
struct TitleItemRecord
{
    int type = 0;
    QTransform transform;
    double textWidth = 0;
};

struct ClipRecord
{
    int track = 0; // Timeline::TrackType
    int level = 0; // the row within the track: on the titles track, the higher row is drawn over the lower
    long long start = 0;
    long long duration = 0;
    long long source = 0; // where in its media the clip starts
    long long transitionDuration = 0;
    QString file; // the media file's path; empty for a title
    bool title = false;
    bool transition = false; // into the next clip of the video track
    QString transitionKind; // the transition's archive name
    QString titleText; // the texts of a title's items, one a line
    std::vector<TitleItemRecord> titleItems; // not compared

    bool operator<(const ClipRecord& other) const;
    bool operator==(const ClipRecord& other) const;
};

struct ProjectRecord
{
    bool read = false; // false: no such file, or the program's reader refused it
    bool refused = false; // there was a file, and the reader refused it
    int width = 0;
    int height = 0;
    int resizeMode = 0; // how clips of another shape fill the picture: 0 letterbox, 1 stretch, 2 crop
    std::vector<ClipRecord> clips; // by track, then start

    bool operator==(const ProjectRecord& other) const;
    // The clips of one track that use `file`.
    int count(int track, const QString& file) const;
    // The clips of one track that use `file`, by start.
    std::vector<ClipRecord> of(int track, const QString& file) const;
    // The first title clip; null when there is none.
    const ClipRecord* firstTitle() const;
};

ProjectRecord readProject(const QString& path);

// Writes at `target` the project at `from` with its clips replaced by `clips` one-second pieces of the media of its
// first video clip, end to end on the video track; the file records are the ones the program wrote. False when
// `from` holds no video clip or the write failed.
bool writeLongProject(const QString& from, const QString& target, int clips);

std::ostream& operator<<(std::ostream& out, const ProjectRecord& project);

} // namespace EndToEnd
