/*
 * Turns a catalogue entry into a preset that can't be changed after construction.
 * IPreset::Create() is the only way in: it checks the entry step by step, throws
 * std::invalid_argument with the fault, and only then builds the object, whose constructor relies
 * on those checks. Callers ask GetStreamsByType() for indexes and pass them to GetStream().
 */
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/RefCountedObject.h"

#include <stdexcept>

namespace Korrin {
namespace Conf {

const std::string IPreset::KEY_TYPE_ID = "type";
const std::string IPreset::STREAM_TYPE_VIDEO = "video";
const std::string IPreset::STREAM_TYPE_AUDIO = "audio";
const std::string IPreset::KEY_FILTER_VIDEO_CODEC = "video_codec";
const std::string IPreset::KEY_FILTER_AUDIO_CODEC = "audio_codec";
const std::string IPreset::KEY_FORMAT = "format";

namespace {

const std::string kId = "id";
const std::string kExtension = "extension";
const std::string kStreams = "streams";

// A catalogue entry, kept as read: the stream trees are the ones callers get.
class Preset final : public RefCountedObject<IPreset>
{
public:
    explicit Preset(const Core::Property& entry)
        : m_id(entry[kId].GetString())
        , m_extension(entry[kExtension].GetString())
        , m_format(entry[KEY_FORMAT])
        , m_streams(entry[kStreams])
    { }

    std::string GetId() const override { return m_id; }
    // The reference points into the preset, as does the one from GetStream(), so the caller must
    // keep the preset alive while using it.
    const Core::Property& GetFormat() const override { return m_format; }
    std::string GetExtension() const override { return m_extension; }
    unsigned GetStreamCount() const override { return static_cast<unsigned>(m_streams.Count()); }

    const Core::Property& GetStream(unsigned index) const override
    {
        // Valid indexes run from 0 to the count minus 1; in a preset of two streams, index 2
        // throws.
        if (index >= m_streams.Count())
            throw std::out_of_range("No stream " + std::to_string(index) + " in the preset " + m_id);
        return m_streams[static_cast<std::size_t>(index)];
    }

    // Appends in stream order and doesn't clear `out` first. For streams video, audio, audio, the
    // type "audio" adds 1 and 2; a type without streams adds nothing.
    void GetStreamsByType(const std::string& type, std::vector<unsigned>& out) const override
    {
        for (std::size_t i = 0; i < m_streams.Count(); ++i)
            if (m_streams[i][KEY_TYPE_ID].GetString() == type)
                out.push_back(static_cast<unsigned>(i));
    }

private:
    const std::string m_id;
    const std::string m_extension;
    const Core::Property m_format;
    const Core::Property m_streams;
};

// The caller's arguments are evaluated before the call, so the fault text is built even when the
// condition holds.
void Require(bool condition, const std::string& fault)
{
    if (!condition)
        throw std::invalid_argument(fault);
}

} // namespace

boost::intrusive_ptr<const IPreset> IPreset::Create(const Core::Property& entry)
{
    Require(entry.GetType() == Core::Property::TypeObject, "a preset is not an object");
    // The type test guards GetString(), and the id is settled first because the later messages
    // quote it.
    Require(entry[kId].IsString() && !entry[kId].GetString().empty(), "a preset without an id");
    const std::string id = entry[kId].GetString();
    // Only the type is checked: an empty extension passes, unlike an empty id or container.
    Require(entry[kExtension].IsString(), "the preset " + id + " has no extension");
    Require(entry[KEY_FORMAT][IFormatFile::TAG_CONTAINER].IsString()
            && !entry[KEY_FORMAT][IFormatFile::TAG_CONTAINER].GetString().empty(),
        "the preset " + id + " names no container");
    const Core::Property& streams = entry[kStreams];
    Require(streams.GetType() == Core::Property::TypeArray, "the preset " + id + " has no stream list");
    // An empty list passes. The type must be a string, but its value isn't compared with the known
    // stream types.
    for (std::size_t i = 0; i < streams.Count(); ++i)
        Require(streams[i][KEY_TYPE_ID].IsString(), "a stream of the preset " + id + " has no type");
    return new Preset(entry);
}

} // namespace Conf
} // namespace Korrin
