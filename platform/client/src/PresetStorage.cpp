/*
 * Keeps the export presets that this FFmpeg build can write, found by id or by tag. LoadPresets
 * runs Read on a copy of the catalogue and keeps the copy only on success; Read drops single bad
 * entries but refuses a file without a preset list. The getters then answer from that catalogue,
 * and an orderer, when set, affects only the sequence of tags GetTags returns.
 */
#include "Korrin/ClientAPI/PresetStorage.h"

#include "PresetFile.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Proc/EncoderLookup.h"

#include <glog/logging.h>

#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Korrin {
namespace ClientAPI {

namespace {

const std::string kPresets = "presets";
const std::string kTags = "tags";

// Why this FFmpeg build cannot write the preset; empty when it can.
std::string Unwritable(const Conf::IPreset& preset)
{
    const std::string container = preset.GetFormat()[Conf::IFormatFile::TAG_CONTAINER].GetString();
    const AVOutputFormat* muxer = av_guess_format(container.c_str(), nullptr, nullptr);
    // Muxers flagged AVFMT_NOFILE do not write through an ordinary output file, so they count as
    // missing for an export.
    if (!muxer || (muxer->flags & AVFMT_NOFILE))
        return "no muxer writes the container \"" + container + "\"";
    for (unsigned i = 0; i < preset.GetStreamCount(); ++i) {
        const Core::Property& stream = preset.GetStream(i);
        const std::string type = stream[Conf::IPreset::KEY_TYPE_ID].GetString();
        const bool video = type == Conf::IPreset::STREAM_TYPE_VIDEO;
        // Streams of other types are not checked and do not make a preset unwritable.
        if (!video && type != Conf::IPreset::STREAM_TYPE_AUDIO)
            continue;
        const std::string codecId
            = stream[video ? Conf::IPreset::KEY_FILTER_VIDEO_CODEC : Conf::IPreset::KEY_FILTER_AUDIO_CODEC]
                    [Conf::IFormatCodec::TAG_CODEC_ID]
                        .GetString();
        if (!Proc::LookUpEncoder(codecId, video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO))
            return "no encoder writes the codec \"" + codecId + "\"";
    }
    return std::string();
}

} // namespace

long PresetStorage::AddRef() const
{
    return m_refCount.AddRef();
}

long PresetStorage::GetRefCount() const
{
    return m_refCount.GetRefCount();
}

long PresetStorage::Release() const
{
    // The count is kept in a local because the object, its counter included, is gone after the
    // delete. Instances must therefore live on the heap, as Create makes them.
    const long remaining = m_refCount.Release();
    if (remaining == 0)
        delete this;
    return remaining;
}

boost::intrusive_ptr<PresetStorage> PresetStorage::Create()
{
    return new PresetStorage;
}

void PresetStorage::LoadPresets(const Korrin::ioPath& presets, const Korrin::ioPath& second)
{
    for (const Korrin::ioPath* file : { &presets, &second }) {
        // Compares addresses, not paths, so only the second file is optional; an empty first path
        // still reaches Read and is logged as an error.
        if (file == &second && second.empty())
            break;
        // Each file is taken whole or not at all.
        Catalogue extended = m_catalogue;
        // The copy already holds earlier presets, so ids are checked across files and the first
        // file wins. A failed first file does not keep the second from loading.
        if (Read(*file, extended))
            m_catalogue = std::move(extended);
    }
}

bool PresetStorage::Read(const Korrin::ioPath& file, Catalogue& catalogue)
{
    Core::Property root;
    if (!ReadPresetFile(file, "preset catalogue", root))
        return false;
    const Core::Property& entries = root[kPresets];
    if (entries.GetType() != Core::Property::TypeArray) {
        LOG(ERROR) << "The preset catalogue " << file.utf8string() << " has no \"" << kPresets << "\" list";
        return false;
    }
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        const Core::Property& entry = entries[i];
        boost::intrusive_ptr<const Conf::IPreset> preset;
        try {
            preset = Conf::IPreset::Create(entry);
        } catch (const std::exception& fault) {
            LOG(WARNING) << "Preset " << i << " of " << file.utf8string() << " skipped: " << fault.what();
            continue;
        }
        const std::string id = preset->GetId();
        // Must come before the insertion below, which would otherwise replace the earlier preset
        // while the tag groups still held it.
        if (catalogue.byId.count(id)) {
            LOG(WARNING) << "Preset " << id << " of " << file.utf8string() << " skipped: its id is taken";
            continue;
        }
        // A preset dropped here has not taken its id, so a later writable entry with the same id
        // is still accepted.
        const std::string unwritable = Unwritable(*preset);
        if (!unwritable.empty()) {
            LOG(WARNING) << "Preset " << id << " skipped: " << unwritable;
            continue;
        }
        catalogue.byId[id] = preset;
        const Core::Property& tags = entry[kTags];
        for (std::size_t t = 0; t < tags.Count(); ++t) {
            const std::string tag = tags[t].GetString();
            if (!tags[t].IsString() || tag.empty())
                continue;
            // The lookup creates an empty group for a new tag. That emptiness is what lists the
            // tag once, in order of first appearance, so it must be tested before the preset is
            // added.
            std::vector<boost::intrusive_ptr<const Conf::IPreset>>& group = catalogue.byTag[tag];
            if (group.empty())
                catalogue.tags.push_back(tag);
            // Comparing with the last member is enough, since one preset's tags are handled in a
            // row: "web" given twice adds the preset once.
            if (group.empty() || group.back() != preset)
                group.push_back(preset);
        }
    }
    // True even when every entry was skipped; false is kept for a file that is unusable as a
    // whole.
    return true;
}

void PresetStorage::SetPresetOrderer(boost::intrusive_ptr<IPresetOrderer> orderer)
{
    m_orderer = std::move(orderer);
}

std::vector<std::string> PresetStorage::GetTags() const
{
    // Ordered on a copy, so the catalogue keeps its own sequence and a newly set orderer takes
    // effect on the next call.
    std::vector<std::string> tags = m_catalogue.tags;
    if (m_orderer)
        m_orderer->Order(tags);
    return tags;
}

void PresetStorage::GetPresetsByTag(
    const std::string& tag, std::vector<boost::intrusive_ptr<const Conf::IPreset>>& out) const
{
    // Results are appended: an unknown tag leaves `out` untouched, and collecting several tags can
    // yield the same preset more than once.
    const auto found = m_catalogue.byTag.find(tag);
    if (found != m_catalogue.byTag.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
}

// Null for an unknown id, which includes presets skipped while loading.
boost::intrusive_ptr<const Conf::IPreset> PresetStorage::GetPreset(const std::string& id) const
{
    const auto found = m_catalogue.byId.find(id);
    return found == m_catalogue.byId.end() ? nullptr : found->second;
}

} // namespace ClientAPI
} // namespace Korrin
