// The catalogue of export presets, read from our JSON files, and the display order of its groups. Used on the GUI
// thread; nothing here throws: a file that cannot be read logs one ERROR and changes nothing.
//
// The catalogue: {"version": 1, "presets": [entry, ...]}, each entry as Conf::IPreset::Create takes it, plus "tags",
// an array of the group tags the preset is listed under. The order file: {"version": 1, "order": [tag, ...]}.
#pragma once

#include "Korrin/Conf/IPreset.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/ioPath.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Korrin {
namespace ClientAPI {

class IPresetOrderer : public virtual IRefCountable
{
public:
    // Puts the tags into display order in place: the tags of the order file first, in its order; the others after
    // them, in the order they had.
    virtual void Order(std::vector<std::string>& tags) const = 0;
};

struct PresetOrderer
{
    // An orderer of the order file; a missing or malformed file logs one ERROR and gives one that keeps every order.
    static boost::intrusive_ptr<IPresetOrderer> Create(const Korrin::ioPath& orderFile);
};

class PresetStorage final : public virtual IRefCountable
{
public:
    long AddRef() const override;
    long GetRefCount() const override;
    long Release() const override;

    static boost::intrusive_ptr<PresetStorage> Create(); // empty

    // Adds the presets of the catalogue `presets`, then those of `second` unless it is empty. A file that is missing
    // or malformed as a whole logs one ERROR and adds nothing. An entry that Conf::IPreset::Create refuses, one whose
    // id is already known, and one whose container or codecs this FFmpeg build cannot write are skipped with a
    // WARNING each.
    void LoadPresets(const Korrin::ioPath& presets, const Korrin::ioPath& second);
    void SetPresetOrderer(boost::intrusive_ptr<IPresetOrderer> orderer);

    // Every group tag once, in the orderer's order (in the catalogue's order without an orderer).
    std::vector<std::string> GetTags() const;
    // The presets listed under the tag, in catalogue order, appended to `out`; none for an unknown tag.
    void GetPresetsByTag(const std::string& tag, std::vector<boost::intrusive_ptr<const Conf::IPreset>>& out) const;
    // The preset of that id, or null.
    boost::intrusive_ptr<const Conf::IPreset> GetPreset(const std::string& id) const;

private:
    PresetStorage() = default;
    ~PresetStorage() override = default;

    struct Catalogue
    {
        std::vector<std::string> tags; // first appearance order
        std::map<std::string, std::vector<boost::intrusive_ptr<const Conf::IPreset>>> byTag;
        std::map<std::string, boost::intrusive_ptr<const Conf::IPreset>> byId;
    };
    // Adds the file's presets to `catalogue`; false (logged) when the file cannot be read as a catalogue.
    static bool Read(const Korrin::ioPath& file, Catalogue& catalogue);

    RefCountImpl m_refCount;
    Catalogue m_catalogue;
    boost::intrusive_ptr<IPresetOrderer> m_orderer;
};

// A bit-rate range in bits per second.
struct BitrateRange
{
    int64_t min = 0;
    int64_t max = 0;
    BitrateRange& operator+=(const BitrateRange& other)
    {
        min += other.min;
        max += other.max;
        return *this;
    }
};

} // namespace ClientAPI
} // namespace Korrin
