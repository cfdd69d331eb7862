// The export presets as the export dialog offers them: the groups (tags) in display order, the presets of the current
// group in a combo box, the last used group and preset, and every question about the current preset's output asked
// against the project's formats. The catalogue and its order are read once, when the provider is made. GUI thread
// only; the queries change nothing.
#pragma once

#include "Korrin/ClientAPI/PresetStorage.h"
#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Core/Localization.h"
#include "Korrin/Core/Property.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class QComboBox;

namespace Media {
class Video;
class Audio;
} // namespace Media

namespace Export {

// The localizer of the preset texts (domain "editorPresets"): group names and preset names by their keys.
boost::intrusive_ptr<Korrin::Core::ILocalizer> GetLocalizer();

class PresetProvider : public QObject
{
    Q_OBJECT
public:
    explicit PresetProvider(QObject* parent = nullptr);
    ~PresetProvider() override;

    // Attaches the preset list and restores the last used group and preset into it; null detaches it.
    void setComboBox(QComboBox* combo);
    // Restores the last used group (the first group when the stored one is not listed) and preset (row 0 when the
    // group does not hold it).
    void load();
    // Stores the current group and preset as the last used ones; nothing while no preset is current.
    void commit();

    const std::vector<std::string>& tags() const { return m_tags; }
    const std::string& currentTag() const { return m_currentTag; }
    QString localizeTag(const std::string& tag) const;
    // Makes the group current and refills the list, selecting the row last chosen in that group.
    void selectTag(const std::string& tag);
    void fillComboBox();

    // The current preset; null when none is current or the catalogue does not know it.
    boost::intrusive_ptr<const Korrin::Conf::IPreset> preset() const;
    // Whether the current preset writes that stream; false for a null format.
    bool videoExists(const Media::Video* video) const;
    bool audioExists(const Media::Audio* audio) const;
    // The current preset's first stream of the kind; asked only when it exists.
    const Korrin::Core::Property& presetVideoStream() const;
    const Korrin::Core::Property& presetAudioStream() const;

    // The output the preset makes of the project's formats; asked only when the stream exists.
    Korrin::Conf::FrameInfo frameInfo(const Media::Video* video) const;
    Korrin::Conf::SampleInfo sampleInfoPre(const Media::Audio* audio) const;
    Korrin::Conf::SampleInfo sampleInfo(const Media::Audio* audio) const;
    // The finished codec record, adjusted for its codec and then for the container.
    Korrin::Core::Property formatCodec(const Media::Video* video) const;
    Korrin::Core::Property formatCodec(const Media::Audio* audio) const;
    // The stream's bit-rate range in bits per second; {0, 0} when the preset does not write it.
    Korrin::ClientAPI::BitrateRange bitrate(const Media::Video* video) const;
    Korrin::ClientAPI::BitrateRange bitrate(const Media::Audio* audio) const;
    // Whether the current preset takes part of its output format from the project.
    bool presetHasSAISettings() const;

signals:
    void presetChanged();

public slots:
    void presetSelected(int row);

private:
    // The index of the current preset's first stream of the type; false when there is none.
    bool firstStream(const std::string& type, unsigned& index) const;
    std::string container() const;

    QPointer<QComboBox> m_combo;
    boost::intrusive_ptr<Korrin::ClientAPI::PresetStorage> m_storage;
    std::vector<std::string> m_tags;
    std::string m_currentPresetId;
    std::string m_currentTag;
    QMap<std::string, int> m_rows; // the row last chosen in each group, for the whole run
};

} // namespace Export
