#include "logic/Effect/SettingsFactory.h"

#include "Effect/AutoEnhance.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"

#include <glog/logging.h>

#include <memory>

namespace Effect {

namespace {

// How strongly one picture property is stretched: one level for each switch that asks for it, the enhancement
// included; with none, the record keeps its own default.
void setLevel(int& level, bool enhance, bool automatic)
{
    const int switches = int(enhance) + int(automatic);
    if (switches > 0)
        level = switches;
}

std::unique_ptr<Korrin::Proc::SettingsEffectMagicEnhance> recordOf(const AutoEnhance& enhance)
{
    auto record = std::make_unique<Korrin::Proc::SettingsEffectMagicEnhance>();
    setLevel(record->contrastLevel, enhance.magicEnhance, enhance.autoContrast);
    setLevel(record->saturationLevel, enhance.magicEnhance, enhance.autoSaturation);
    record->whiteBalance = enhance.autoWhiteBalance ? 1 : 0;
    return record;
}

} // namespace

SettingsFactory::SettingsFactory()
    : Message::Details::Agent("Effect::SettingsFactory", true)
{
    subscribe(static_cast<const Object*>(nullptr));
}

void SettingsFactory::notify(const Details::SettingsRequest& request)
{
    if (!request.object || request.object->id != AutoEnhance::ID)
        return;
    const auto* enhance = dynamic_cast<const AutoEnhance*>(request.object);
    if (!enhance) {
        LOG(ERROR) << "Effect::SettingsFactory: the " << request.object->GetNameInArchive() << " carries the id "
                   << AutoEnhance::ID << " of AutoEnhance; it gets no settings";
        return;
    }
    std::unique_ptr<Korrin::Proc::Settings> record = recordOf(*enhance);
    // The record goes to whoever takes it from the reply; one that reaches nobody is freed here.
    if (publish(Details::SettingsNotification(request.object, record.get())) > 0)
        record.release();
}

} // namespace Effect
