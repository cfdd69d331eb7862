/*
 * Offers the export presets of one tag in a combo box and turns the selected preset, together with
 * the project's media, into concrete frame, sample, codec and bitrate values. The selection lives
 * in `m_currentTag` and `m_currentPresetId`, with the last row of each tag in `m_rows`;
 * presetSelected is where a chosen row becomes the current preset. The value methods look the
 * preset up again on each call, so they follow the selection without a cache. Check videoExists or
 * audioExists before asking for stream values, since most of those methods expect a matching
 * stream.
 */
#include "logic/Export/PresetProvider.h"

#include "settings/Settings.h"

#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/ClientAPI/DataHelper.h"
#include "Korrin/Conf/Bitrate.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/SettingsFilters.h"
#include "Korrin/Proc/SettingsResizer.h"
#include "Korrin/Util/StringConversions.h"
#include "Korrin/ioPath.h"

#include <QComboBox>

#include <algorithm>

namespace Export {

namespace {

using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IFormatCodecAudio;
using Korrin::Conf::IFormatCodecVideo;
using Korrin::Conf::IPreset;

const std::string kDomain = "editorPresets";

void adjust(Korrin::Core::Property& tree, const std::string& key, const std::string& value)
{
    CreateDataHelper(key, value)->Adjust(tree);
}

// Returns a reference into the given tree, so it is valid only as long as that tree; callers pass
// one that the storage keeps.
const Korrin::Core::Property& resampleOf(const Korrin::Core::Property& stream)
{
    return stream[Korrin::Proc::IFilterResample::CLASS_ID][Korrin::Proc::IResample::CLASS_ID];
}

} // namespace

boost::intrusive_ptr<Korrin::Core::ILocalizer> GetLocalizer()
{
    return Korrin::Core::GetLocalizationManagerForDomain(kDomain);
}

// The tag list is a copy taken from the storage, so it is put in order separately from the
// presets. Without tags the current tag stays empty. No preset is selected until a combo box is
// set.
PresetProvider::PresetProvider(QObject* parent)
    : QObject(parent)
{
    const auto orderer = Korrin::ClientAPI::PresetOrderer::Create(Korrin::ioPath(Settings::presetOrderFilePath()));
    m_storage = Korrin::ClientAPI::PresetStorage::Create();
    m_storage->LoadPresets(Korrin::ioPath(Settings::presetFilePath()), Korrin::ioPath());
    m_storage->SetPresetOrderer(orderer);
    m_tags = m_storage->GetTags();
    orderer->Order(m_tags);
    if (!m_tags.empty())
        m_currentTag = m_tags.front();
    for (const std::string& tag : m_tags)
        m_rows.insert(tag, 0);
}

PresetProvider::~PresetProvider() = default;

// The old box is disconnected first, which also keeps a box that is set twice from reporting each
// selection twice. Null only detaches. The new box is filled and gets the last used preset at
// once.
void PresetProvider::setComboBox(QComboBox* combo)
{
    if (m_combo)
        disconnect(m_combo, nullptr, this, nullptr);
    m_combo = combo;
    if (!combo)
        return;
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetProvider::presetSelected);
    load();
}

// Restores the tag and preset that commit() stored. Without a combo box only the tag is taken
// over.
void PresetProvider::load()
{
    const std::string group = Settings::lastUsedPresetGroup();
    if (!group.empty()) {
        // A group the catalogue no longer lists would leave the list empty: the first group is offered instead.
        const bool listed = std::find(m_tags.begin(), m_tags.end(), group) != m_tags.end();
        m_currentTag = listed ? group : (m_tags.empty() ? std::string() : m_tags.front());
    }
    fillComboBox();
    if (!m_combo)
        return;
    // Read only after fillComboBox, which ends in presetSelected and would overwrite the stored id
    // with that of the tag's remembered row.
    const std::string id = Settings::lastUsedPresetId();
    if (!id.empty())
        m_currentPresetId = id;
    const int found = m_combo->findData(
        Korrin::Util::Utf8ToQString(m_currentPresetId), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findData gives -1 for a preset that is not in the list, which becomes row 0. Example: with
    // row 0 current, a stored preset in row 3 moves the list to 3.
    const int row = std::max(found, 0);
    if (row != m_combo->currentIndex()) {
        m_combo->setCurrentIndex(row); // presetSelected follows through the list's signal
    } else {
        // The box sends no signal when its index stays the same, so the id is taken from the row
        // here. This replaces a stored id that was not found by the one really shown.
        m_currentPresetId = m_combo->count() > 0
            ? Korrin::Util::QStringToUtf8(m_combo->itemData(row, Qt::UserRole).toString())
            : std::string();
    }
}

// With no preset selected the earlier stored choice is kept.
void PresetProvider::commit()
{
    if (m_currentPresetId.empty())
        return;
    Settings::setLastUsedPresetGroup(m_currentTag);
    Settings::setLastUsedPresetId(m_currentPresetId);
}

QString PresetProvider::localizeTag(const std::string& tag) const
{
    return Korrin::Util::Utf8ToQString(GetLocalizer()->Translate(tag));
}

// The list opens at the row last used under this tag, or at row 0 on the first visit.
void PresetProvider::selectTag(const std::string& tag)
{
    m_currentTag = tag;
    fillComboBox();
}

void PresetProvider::fillComboBox()
{
    if (!m_combo)
        return;
    // Signals are held back while the list is rebuilt: the first item added to an empty box makes
    // row 0 current, and presetSelected would then store 0 over the remembered row of this tag.
    // The former blocking state is put back afterwards.
    const bool blocked = m_combo->blockSignals(true);
    m_combo->clear();
    std::vector<boost::intrusive_ptr<const IPreset>> presets;
    m_storage->GetPresetsByTag(m_currentTag, presets);
    const auto localizer = GetLocalizer();
    for (const auto& preset : presets) {
        const std::string id = preset->GetId();
        m_combo->addItem(Korrin::Util::Utf8ToQString(localizer->Translate(id)), Korrin::Util::Utf8ToQString(id));
    }
    if (!m_rows.contains(m_currentTag))
        m_rows.insert(m_currentTag, 0);
    const int row = m_rows.value(m_currentTag);
    m_combo->setCurrentIndex(row);
    m_combo->blockSignals(blocked);
    // Called directly because the box was silent. For an empty list this clears the preset id, as
    // row 0 has no data.
    presetSelected(row);
}

// Reached from the box's signal and from fillComboBox. A negative row, which means no selection,
// changes nothing. Id and row are stored before presetChanged goes out, so its receivers already
// read the new preset.
void PresetProvider::presetSelected(int row)
{
    if (row < 0)
        return;
    const QVariant data = m_combo && row < m_combo->count() ? m_combo->itemData(row, Qt::UserRole) : QVariant();
    m_currentPresetId = Korrin::Util::QStringToUtf8(data.toString());
    m_rows.insert(m_currentTag, row);
    emit presetChanged();
}

boost::intrusive_ptr<const IPreset> PresetProvider::preset() const
{
    if (m_currentPresetId.empty())
        return nullptr;
    return m_storage->GetPreset(m_currentPresetId);
}

// Gives the index of the first stream of the type. On false, `index` keeps the caller's value.
bool PresetProvider::firstStream(const std::string& type, unsigned& index) const
{
    const auto current = preset();
    if (!current)
        return false;
    std::vector<unsigned> indices;
    current->GetStreamsByType(type, indices);
    if (indices.empty())
        return false;
    index = indices.front();
    return true;
}

// The video only has to be non-null; the answer depends on the preset alone.
bool PresetProvider::videoExists(const Media::Video* video) const
{
    unsigned index = 0;
    return video && firstStream(IPreset::STREAM_TYPE_VIDEO, index);
}

bool PresetProvider::audioExists(const Media::Audio* audio) const
{
    unsigned index = 0;
    return audio && firstStream(IPreset::STREAM_TYPE_AUDIO, index);
}

// Needs a selected preset with a video stream. The result of firstStream is not examined, so
// without such a stream index 0 is used, whatever its type.
const Korrin::Core::Property& PresetProvider::presetVideoStream() const
{
    unsigned index = 0;
    firstStream(IPreset::STREAM_TYPE_VIDEO, index);
    // The storage keeps its presets for its whole life, so the tree outlives this call.
    return m_storage->GetPreset(m_currentPresetId)->GetStream(index);
}

const Korrin::Core::Property& PresetProvider::presetAudioStream() const
{
    unsigned index = 0;
    firstStream(IPreset::STREAM_TYPE_AUDIO, index);
    return m_storage->GetPreset(m_currentPresetId)->GetStream(index);
}

// Needs a selected preset, as the pointer is used without a test.
std::string PresetProvider::container() const
{
    return preset()->GetFormat()[Korrin::Conf::IFormatFile::TAG_CONTAINER].GetString();
}

// The output size follows from the preset's resize settings applied to the size and aspect of the
// video.
Korrin::Conf::FrameInfo PresetProvider::frameInfo(const Media::Video* video) const
{
    const auto resizer
        = Korrin::Proc::IFilterResize::Property2Settings(presetVideoStream()[Korrin::Proc::IFilterResize::CLASS_ID]);
    Korrin::Conf::FrameInfo input;
    input.width = uint32_t(video->width);
    input.height = uint32_t(video->height);
    input.aspectX = uint32_t(video->aspectX);
    input.aspectY = uint32_t(video->aspectY);
    return resizer.GetOutputFrameSize(input);
}

// Gives the sample description before codec and container have their say. Layout and rate come
// from the preset's resample settings, where a rate of -1 leaves the choice to the media.
Korrin::Conf::SampleInfo PresetProvider::sampleInfoPre(const Media::Audio* audio) const
{
    const Korrin::Core::Property& resample = resampleOf(presetAudioStream());
    Korrin::Conf::SampleInfo result;
    result.Init(Korrin::Conf::SAMPLE_FMT_NONE, -1, Korrin::Conf::CH_LAYOUT_UNKNOWN);
    result.channelLayout = Korrin::Conf::LayoutRecord::Find(resample[IFormatCodecAudio::TAG_LAYOUT].GetString());
    result.sampleRate = int(resample[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
    Korrin::Conf::SampleFmtRecord format
        = Korrin::Conf::SampleFmtRecord::Find(Korrin::Conf::SampleFormats(audio->sampleFormat));
    // A sample format named by the preset wins over that of the media. It travels in `project`
    // beside the media's rate and layout, and reaches the result through the replacement of its
    // defaults.
    if (resample.ChildExists(IFormatCodecAudio::TAG_SAMPLE_FORMAT))
        format = Korrin::Conf::SampleFmtRecord::Find(resample[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString());
    Korrin::Conf::SampleInfo project;
    project.Init(format.format, audio->sampleRate, Korrin::Conf::ChannelLayout(audio->channelLayout));
    result.ReplaceDefaultsForm(project);
    return result;
}

// Reads the description back from the finished codec settings, so it includes the adjustments for
// codec and container that sampleInfoPre lacks. formatCodec must keep using sampleInfoPre: calling
// this method there would recurse without end.
Korrin::Conf::SampleInfo PresetProvider::sampleInfo(const Media::Audio* audio) const
{
    const Korrin::Core::Property codec = formatCodec(audio);
    Korrin::Conf::SampleInfo result;
    result.Init(Korrin::Conf::SAMPLE_FMT_NONE, -1, Korrin::Conf::CH_LAYOUT_UNKNOWN);
    result.channelLayout = Korrin::Conf::LayoutRecord::Find(codec[IFormatCodecAudio::TAG_LAYOUT].GetString());
    result.sampleRate = int(codec[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
    const auto named = Korrin::Conf::SampleFmtRecord::Find(codec[IFormatCodecAudio::TAG_SAMPLE_FORMAT].GetString());
    result.sampleFormat = Korrin::Conf::SampleFmtRecord::Find(named.format);
    return result;
}

Korrin::Core::Property PresetProvider::formatCodec(const Media::Audio* audio) const
{
    const Korrin::Core::Property& stream = presetAudioStream();
    const Korrin::Core::Property& settings = stream[IPreset::KEY_FILTER_AUDIO_CODEC];
    const std::string codecId = settings[IFormatCodec::TAG_CODEC_ID].GetString();
    const Korrin::Conf::SampleInfo sample = sampleInfoPre(audio);

    const auto record = IFormatCodecAudio::Create();
    record->SetChannelLayout(sample.channelLayout.layout);
    // Stored as a 64-bit value because sampleInfo reads it back with GetInt64.
    record->GetProperty().SetChildT(IFormatCodecAudio::TAG_SAMPLE_RATE, static_cast<long long>(sample.sampleRate));
    record->SetSampleFormat(sample.sampleFormat.format);
    record->GetProperty().SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
    record->GetProperty().SetChildT(IFormatCodec::TAG_BITRATE, settings[IFormatCodec::TAG_BITRATE].GetInt64());

    // The adjustments work on a copy of the record's tree, first for the codec and then for the
    // container.
    Korrin::Core::Property result = record->GetProperty();
    adjust(result, IPreset::KEY_FILTER_AUDIO_CODEC, codecId);
    adjust(result, IPreset::KEY_FORMAT, container());
    return result;
}

Korrin::Core::Property PresetProvider::formatCodec(const Media::Video* video) const
{
    const Korrin::Core::Property& stream = presetVideoStream();
    const Korrin::Core::Property& settings = stream[IPreset::KEY_FILTER_VIDEO_CODEC];
    const std::string codecId = settings[IFormatCodec::TAG_CODEC_ID].GetString();
    const Korrin::Core::Ratio rate
        = stream[Korrin::Proc::SettingsFilterFrameRate::CLASS_ID][IFormatCodecVideo::TAG_FPS].GetRatio();
    const Korrin::Conf::FrameInfo frame = frameInfo(video);

    const auto record = IFormatCodecVideo::Create();
    record->InitByFrameAspect(frame.width, frame.height, frame.aspectX, frame.aspectY);
    record->GetProperty().SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
    // A preset that carries the mark keeps the video's own rate: 30000/1001 stays 30000/1001. With
    // a preset rate of 25/1 the same video gets 25/1.
    if (rate == Korrin::Proc::SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE)
        record->SetFrameRate(video->frameRateN, video->frameRateD);
    else
        record->GetProperty().SetChildT(IFormatCodecVideo::TAG_FPS, rate);
    record->GetProperty().SetChildT(IFormatCodec::TAG_BITRATE, settings[IFormatCodec::TAG_BITRATE].GetInt64());

    Korrin::Core::Property result = record->GetProperty();
    adjust(result, IPreset::KEY_FILTER_VIDEO_CODEC, codecId);
    adjust(result, IPreset::KEY_FORMAT, container());
    return result;
}

// The range is a single point, the default bitrate for the finished codec settings, as both ends
// get the same value. Without a video or a video stream in the preset the range is default-made.
Korrin::ClientAPI::BitrateRange PresetProvider::bitrate(const Media::Video* video) const
{
    if (!videoExists(video))
        return {};
    const auto record = IFormatCodecVideo::Create();
    record->GetProperty() = formatCodec(video);
    const long long rate = Korrin::Conf::GetDefaultVideoBitrate(*record);
    return { rate, rate };
}

// Unlike video, this is a real range, from the lowest to the highest bitrate for the adjusted
// codec settings.
Korrin::ClientAPI::BitrateRange PresetProvider::bitrate(const Media::Audio* audio) const
{
    if (!audioExists(audio))
        return {};
    const Korrin::Core::Property codec = formatCodec(audio);
    return { Korrin::Conf::GetMinBitrate(codec), Korrin::Conf::GetMaxBitrate(codec) };
}

// Tells by the stream settings whether the preset leaves part of the output to the media. A video
// stream decides alone; audio is looked at only in a preset without video.
bool PresetProvider::presetHasSAISettings() const
{
    if (!preset())
        return false;
    unsigned index = 0;
    if (firstStream(IPreset::STREAM_TYPE_VIDEO, index)) {
        const auto resizer = Korrin::Proc::IFilterResize::Property2Settings(
            presetVideoStream()[Korrin::Proc::IFilterResize::CLASS_ID]);
        return resizer.resizeKind != Korrin::Proc::SettingsResizer::KIND_SCALE
            || resizer.resizeMethod == Korrin::Proc::SettingsResizer::METHOD_FIT_SHRINK
            || resizer.resizeMethod == Korrin::Proc::SettingsResizer::METHOD_FIT;
    }
    if (firstStream(IPreset::STREAM_TYPE_AUDIO, index)) {
        const Korrin::Core::Property& resample = resampleOf(presetAudioStream());
        // These are the values that sampleInfoPre completes from the media. A rate of 48000 with a
        // known layout gives false, a rate of -1 gives true.
        return resample[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64() == -1
            || resample[IFormatCodecAudio::TAG_LAYOUT].GetString() == IFormatCodecAudio::TAG_CH_LAYOUT_UNKNOWN;
    }
    return false;
}

} // namespace Export

#include "moc_PresetProvider.cpp"
