// The media core: set up once at start-up, then the source of the processing factories. Callable from any thread.
#pragma once

#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"

#include <atomic>
#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Core {

class CoreManager
{
public:
    static CoreManager* Instance();

    static const std::string LOCALIZATION_PATH; // property key: the folder of the catalogues (UTF-8)
    static const std::string MESSAGE_DOMAIN; // the core's own translation domain

    // Synchronous: routes FFmpeg's log into glog (errors about a watched object to its FFmpegErrorWatch), checks the
    // FFmpeg libraries, hands the catalogue folder to the
    // localization manager, sets the initialised flag, then calls `callback` (if any) on this thread. A library
    // of another major version leaves the core uninitialised and logs an ERROR.
    void Initialize(boost::function<void()> callback, const Property& properties);
    void WaitUntilInitialized(); // returns at once: initialisation is synchronous
    bool IsInitialized() const;
    void Uninitialize(); // factories already handed out stay valid

    // The registration point of the processing library: korrin_proc registers its factories during static
    // initialisation of any program that includes one of its factory headers (see Korrin/Proc/Factories.h). The object
    // must outlive every later getter call; null withdraws the registration. Callable from any thread.
    static void RegisterProcessingFactories(const IProcessingFactories* factories);

    // The stateless factories of the registered processing library; null when none is registered.
    boost::intrusive_ptr<Proc::ICodecFactory> GetCodecFactory() const;
    boost::intrusive_ptr<Proc::IFilterFactory> GetFilterFactory() const;
    boost::intrusive_ptr<Proc::IEffectFactory> GetEffectFactory() const;
    boost::intrusive_ptr<Proc::IMuxerFactory> GetMuxerFactory() const;

private:
    CoreManager() = default;

    std::atomic<bool> m_initialized { false };
};

} // namespace Core
} // namespace Korrin
