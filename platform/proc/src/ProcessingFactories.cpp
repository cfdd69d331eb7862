// The filter and effect factories of the core manager. Stateless: every implementation name gives the same
// software implementations.
#include "ResizeEffect.h"
#include "VideoFilter.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/RefCountedObject.h"

namespace Korrin {
namespace Proc {

const std::string IFilterResize::CLASS_ID = "resize";

SettingsResizer IFilterResize::Property2Settings(const Core::Property& tree)
{
    SettingsResizer settings;
    const auto read = [&tree](const char* key, int32_t& field) {
        if (tree.ChildExists(key))
            field = static_cast<int32_t>(tree[key].GetInt64());
    };
    read("kind", settings.resizeKind);
    read("method", settings.resizeMethod);
    read("width", settings.outputWidth);
    read("height", settings.outputHeight);
    read("aspect_x", settings.aspectNum);
    read("aspect_y", settings.aspectDen);
    read("quality", settings.qualityHint);
    return settings;
}

namespace {

class FilterFactory final : public RefCountedObject<IFilterFactory>
{
public:
    boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string&) override
    {
        return new VideoFilter(std::move(input));
    }

    boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const Settings& settings, const std::string& impl) override
    {
        boost::intrusive_ptr<IFilterVideo> filter = CreateVideoFilter(std::move(input), impl);
        filter->SetSettings(settings);
        return filter;
    }
};

class EffectFactory final : public RefCountedObject<IEffectFactory>
{
public:
    boost::intrusive_ptr<IEffect> CreateEffect(const std::string& classId, const std::string& impl) override
    {
        return CreateVideoEffect(classId, impl);
    }

    boost::intrusive_ptr<IOneInputEffectVideo> CreateVideoEffect(
        const std::string& classId, const std::string&) override
    {
        if (classId == IResize::CLASS_ID || classId == IResizeComplex::EXTENDED_CLASS_ID)
            return new ResizeEffect;
        return nullptr;
    }
};

} // namespace

} // namespace Proc

namespace Core {

boost::intrusive_ptr<Proc::IFilterFactory> CoreManager::GetFilterFactory() const
{
    static const boost::intrusive_ptr<Proc::IFilterFactory> factory(new Proc::FilterFactory);
    return factory;
}

boost::intrusive_ptr<Proc::IEffectFactory> CoreManager::GetEffectFactory() const
{
    static const boost::intrusive_ptr<Proc::IEffectFactory> factory(new Proc::EffectFactory);
    return factory;
}

} // namespace Core
} // namespace Korrin
