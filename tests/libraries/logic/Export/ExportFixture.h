// The preset catalogue and the settings the export's parts read, as the tests set them: the shipped catalogue, or one
// written from preset descriptions; the last used group and preset and the destination settings cleared.
#pragma once

#include "ShellFixture.h"
#include "settings/Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>

namespace ExportTest {

inline QString catalogueFile()
{
    return ShellFixture::resourcesRoot() + "/Presets-utf8.json";
}
inline QString orderFile()
{
    return ShellFixture::resourcesRoot() + "/PresetsOrder-utf8.json";
}

inline void copyOver(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile::copy(from, to);
}

// The catalogue and order the program ships.
inline void useShippedCatalogue()
{
    copyOver(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/presets/Presets-utf8.json"), catalogueFile());
    copyOver(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/presets/PresetsOrder-utf8.json"), orderFile());
}

inline void writeJson(const QString& path, const QJsonObject& object)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QJsonDocument(object).toJson());
}

// A catalogue of the given entries and a group order.
inline void useCatalogue(const QJsonArray& presets, const QStringList& order)
{
    writeJson(catalogueFile(), QJsonObject { { "version", 1 }, { "presets", presets } });
    writeJson(orderFile(), QJsonObject { { "version", 1 }, { "order", QJsonArray::fromStringList(order) } });
}

// No catalogue at all.
inline void useNoCatalogue()
{
    QFile::remove(catalogueFile());
    QFile::remove(orderFile());
}

inline QJsonObject videoStream(int kind, int method, int width = 0, int height = 0, const QString& fps = "original",
    const QString& codec = "h264", const QString& mode = "vbr", qint64 bitrate = 0)
{
    return QJsonObject { { "type", "video" },
        { "resize",
            QJsonObject { { "kind", kind }, { "method", method }, { "width", width }, { "height", height },
                { "aspect_x", 1 }, { "aspect_y", 1 }, { "quality", 0 } } },
        { "framerate", QJsonObject { { "fps", fps } } },
        { "video_codec", QJsonObject { { "codec_id", codec }, { "bitrate", bitrate }, { "bitrate_mode", mode } } } };
}

// An audio stream; an empty sample format is left out.
inline QJsonObject audioStream(const QString& layout = "stereo", int rate = 48000, const QString& format = "fltp",
    const QString& codec = "aac", qint64 bitrate = 192000, const QString& mode = "vbr")
{
    QJsonObject resampler { { "layout", layout }, { "sample_rate", rate } };
    if (!format.isEmpty())
        resampler.insert("sample_format", format);
    QJsonObject codecTree { { "codec_id", codec }, { "bitrate", bitrate } };
    if (!mode.isEmpty())
        codecTree.insert("bitrate_mode", mode);
    return QJsonObject { { "type", "audio" }, { "resample", QJsonObject { { "resampler", resampler } } },
        { "audio_codec", codecTree } };
}

inline QJsonObject preset(const QString& id, const QStringList& tags, const QString& container,
    const QString& extension, const QJsonArray& streams)
{
    return QJsonObject { { "id", id }, { "tags", QJsonArray::fromStringList(tags) }, { "extension", extension },
        { "format", QJsonObject { { "container", container } } }, { "streams", streams } };
}

inline void clearSettings()
{
    Settings::setLastUsedPresetGroup(std::string());
    Settings::setLastUsedPresetId(std::string());
}

} // namespace ExportTest
