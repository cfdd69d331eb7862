/*
 * Publishes the built-in titles to the stock collection. A static table ties each provider class
 * to its keys and category; registerPresets walks it in order, creates each provider on first use,
 * labels it, loads its preview and sends the pair off.
 */
#include "logic/Overlay/Registrator.h"

#include "logic/Overlay/PresetKeys.h"
#include "logic/Overlay/Presets.h"

#include <QString>

#include <deque>
#include <vector>

namespace Overlay {

namespace {

// The ":/" prefix makes Qt look in the resources built into the program, so "Frame" is loaded from
// ":/overlays/Frame".
const QString previewFolder = QStringLiteral(":/overlays/");

template <class P> OverlayPresetProvider& provider()
{
    static P instance; // lives until the program ends: the collection keeps the address of its record
    return instance;
}

// The strings are references to the namespace-level constants, not copies, so an entry must never
// be given a temporary.
struct Entry
{
    // A function and not an object: building the table creates no provider, the call in
    // registerPresets does.
    OverlayPresetProvider& (*provider)();
    const std::string& key;
    const std::string& description;
    const std::string& category; // after "category_all"
};

const std::vector<Entry>& entries()
{
// One name fills three fields: Frame gives provider<PresetFrame>, Presets::PresetFrame and
// Presets::PresetFrame_Desc.
#define SPLICERLY_TITLE_ENTRY(Name, category)                                                                          \
    {                                                                                                                  \
        provider<Preset##Name>, Presets::Preset##Name, Presets::Preset##Name##_Desc, category                          \
    }
    // Registration follows the order of these rows.
    static const std::vector<Entry> table {
        SPLICERLY_TITLE_ENTRY(Frame, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(HeartLabel, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(DoodleFriendship, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(RibbonTheEnd, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(LabelGeometric, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(RibbonAndStars, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(SimpleStars, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(SunLabel, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(Line, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(TvExperts, ARTISTIC),
        SPLICERLY_TITLE_ENTRY(FadeInOut, BASIC),
        SPLICERLY_TITLE_ENTRY(TwoLines, BASIC),
        SPLICERLY_TITLE_ENTRY(RollDown, BASIC),
        SPLICERLY_TITLE_ENTRY(RollUp, BASIC),
        SPLICERLY_TITLE_ENTRY(RollLeft, BASIC),
        SPLICERLY_TITLE_ENTRY(RollRight, BASIC),
        SPLICERLY_TITLE_ENTRY(Credits, BASIC),
        SPLICERLY_TITLE_ENTRY(Overlap, BASIC),
        SPLICERLY_TITLE_ENTRY(Drifting, BASIC),
        SPLICERLY_TITLE_ENTRY(Typewriter, BASIC),
        SPLICERLY_TITLE_ENTRY(ZoomOut, BASIC),
        SPLICERLY_TITLE_ENTRY(ZoomIn, BASIC),
        SPLICERLY_TITLE_ENTRY(SimpleText, BASIC),
    };
#undef SPLICERLY_TITLE_ENTRY
    return table;
}

} // namespace

Registrator::Registrator()
    : Message::Details::Agent("OverlayRegistrator", true)
{ }

Registrator* Registrator::instance()
{
    static Registrator registrator;
    return &registrator;
}

void Registrator::registerPresets()
{
    // Sent ahead of the items, which refer to these categories.
    publish(EditorCollection::RegisterCategoriesRequest<Preset>({ ALL, BASIC, ARTISTIC }));

    for (const Entry& entry : entries()) {
        OverlayPresetProvider& presetProvider = entry.provider();
        // The preset classes do not set these two themselves, so they are filled in before
        // preset() is asked for the record.
        presetProvider.tag = entry.key;
        presetProvider.description = entry.description;
        const Preset* record = presetProvider.preset();

        // The format comes from the content: the resource has no file extension.
        const QString path = previewFolder + QString::fromStdString(entry.key);
        // The address stays valid while later keys are added, because QMap keeps each value in a
        // node of its own. A container that moves its values as it grows would break the published
        // pointers.
        const Types::Image* preview = &(m_previews[entry.key] = Types::Image(path));
        publish(EditorCollection::RegisterItemRequest<Preset>(record, preview, { ALL, entry.category }));
    }
}

void Register()
{
    Registrator::instance()->registerPresets();
}

} // namespace Overlay
