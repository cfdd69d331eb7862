// What a program started by a benchmark holds, read from /proc (its peak and resident memory, its threads by name, the
// handles it holds open on the files of a folder), and a wait for it to go idle. Shared by the benchmarks that run the
// whole program.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What the program holds at one moment, read from /proc.
struct Usage
{
    double peakMb = 0; // VmHWM: the most it was ever resident
    double residentMb = 0; // VmRSS
    int threads = 0;
    int mediaHandles = 0; // open descriptors on files of the media folder
    int mediaFiles = 0; // distinct media files among them
    std::map<QString, int> threadNames; // threads by name

    // The three most common thread names with their counts.
    std::string census() const
    {
        std::vector<std::pair<int, QString>> ranked;
        for (const auto& [name, count] : threadNames)
            ranked.push_back({ count, name });
        std::sort(ranked.rbegin(), ranked.rend());
        QStringList parts;
        for (std::size_t i = 0; i < ranked.size() && i < 3; ++i)
            parts << QString("%1 x%2").arg(ranked[i].second).arg(ranked[i].first);
        return parts.join(", ").toStdString();
    }
};

inline double statusMb(const QByteArray& status, const QByteArray& key)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(key + ":"))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

inline QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Usage measure(qint64 pid, const QString& mediaFolder)
{
    Usage usage;
    const QString proc = "/proc/" + QString::number(pid);
    const QByteArray status = readProc(proc + "/status");
    usage.peakMb = statusMb(status, "VmHWM");
    usage.residentMb = statusMb(status, "VmRSS");
    for (const QString& task : QDir(proc + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ++usage.threads;
        ++usage.threadNames[QString::fromUtf8(readProc(proc + "/task/" + task + "/comm").trimmed())];
    }
    QSet<QString> files;
    const QDir fds(proc + "/fd");
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(mediaFolder + "/")) {
            ++usage.mediaHandles;
            files.insert(target);
        }
    }
    usage.mediaFiles = files.size();
    return usage;
}

// The processor time in clock ticks that a /proc stat file (of a process or of one of its threads) reports.
inline long long ticksIn(const QString& statPath)
{
    const QByteArray stat = readProc(statPath);
    // The fields after the command's name, which ends with the last ')': utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// The processor time the program has used, in clock ticks.
inline long long cpuTicks(qint64 pid)
{
    return ticksIn("/proc/" + QString::number(pid) + "/stat");
}

// How long the program's interface thread (its first, which runs the event loop) stays busy after a command the clock
// `since` was started at: the time when it began a second of waiting for events, using under 100 ms of processor in
// it; -1 when it did not within `ms` milliseconds. Polled every 20 ms. A thread found waiting anywhere but in poll (on
// a lock, a join, a disk) counts as busy, as its window is frozen all the same; so does one found off poll that used
// processor since the sample before. One found running without having used any is answering a timer: an idle event loop
// wakes several times a second, and on a loaded machine such a wake often waits for a core, so taking every sample
// that met the thread off poll for work made the second of waiting begin seconds after the work had ended.
inline double interfaceBusySeconds(const QProcess& program, const QElapsedTimer& since, int ms)
{
    const QString task
        = "/proc/" + QString::number(program.processId()) + "/task/" + QString::number(program.processId());
    struct Sample
    {
        qint64 at;
        long long ticks;
    };
    std::vector<Sample> quiet; // the samples since the thread last worked
    long long before = -1; // the ticks at the sample before
    while (since.elapsed() < ms && program.state() == QProcess::Running) {
        const long long ticks = ticksIn(task + "/stat");
        const QByteArray waitsIn = readProc(task + "/wchan").trimmed();
        // The kernel names where a sleeping thread waits, and gives "0" for one that runs; one that hides it gives
        // nothing, which leaves the processor time alone to tell.
        const bool polling = waitsIn.isEmpty() || waitsIn.contains("poll");
        const bool blocked = !polling && waitsIn != "0";
        const bool working = blocked || (!polling && before >= 0 && ticks > before);
        before = ticks;
        if (working || (!quiet.empty() && ticks - quiet.front().ticks > 10))
            quiet.clear();
        if (!working)
            quiet.push_back({ since.elapsed(), ticks });
        if (!quiet.empty() && quiet.back().at - quiet.front().at >= 1000)
            return double(quiet.front().at) / 1000.0;
        QThread::msleep(20);
    }
    return -1;
}

// Waits until the program has used under 2% of a core for two seconds in a row, at most `ms` milliseconds, and then
// for the decoders it read last to let go (they do after 10 s unread).
inline void waitForIdle(const QProcess& program, int ms = 300000)
{
    QElapsedTimer clock;
    clock.start();
    long long last = cpuTicks(program.processId());
    int quiet = 0;
    while (quiet < 4 && clock.elapsed() < ms && program.state() == QProcess::Running) {
        QThread::msleep(500);
        const long long now = cpuTicks(program.processId());
        quiet = now - last <= 1 ? quiet + 1 : 0; // 100 ticks a second: 1 tick in 500 ms is 2%
        last = now;
    }
    QThread::msleep(12000);
}
