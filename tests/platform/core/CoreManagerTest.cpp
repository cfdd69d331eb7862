/*
 * Drives the process-wide CoreManager through initialisation, shutdown and a second start, and
 * checks what it connects: the localization folder, FFmpeg's log output and the processing
 * factories. Because the tests share one instance, state set in one can still be there in the
 * next. The logging test therefore calls Initialize itself, and the factory test takes its
 * registration back before it ends.
 */
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/Localization.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Korrin::Core::CoreManager;
using Korrin::Core::Property;

namespace {

// Keeps a copy of the log lines glog hands it so that a test can search them by severity and text.
// A sink may be called from whichever thread is logging, so both methods take the same mutex.
class CapturingSink : public google::LogSink
{
public:
    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*, const char* message,
        size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The message is given with a length and need not end in a zero byte, so the string is
        // built from both values.
        m_lines.emplace_back(severity, std::string(message, length));
    }

    bool Saw(google::LogSeverity severity, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& line : m_lines)
            if (line.first == severity && line.second.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<google::LogSeverity, std::string>> m_lines;
};

TEST(CoreManager, InitialisesSynchronouslyCallsBackOnTheCallingThreadAndShutsDown)
{
    CoreManager* core = CoreManager::Instance();
    EXPECT_EQ(core, CoreManager::Instance());

    // Neither variable is atomic. That is enough because the callback runs on this thread inside
    // Initialize, which the thread id comparison below confirms.
    int calls = 0;
    std::thread::id callbackThread;
    Property settings("core");
    settings.SetChildT(CoreManager::LOCALIZATION_PATH, std::string(TEST_LOCALES));
    core->Initialize(
        [&] {
            ++calls;
            callbackThread = std::this_thread::get_id();
        },
        settings);
    core->WaitUntilInitialized();
    EXPECT_TRUE(core->IsInitialized());
    EXPECT_EQ(1, calls);
    EXPECT_EQ(std::this_thread::get_id(), callbackThread);
    // The catalogue folder reached the localization manager.
    EXPECT_EQ(
        "Stereo", Korrin::Core::GetLocalizationManagerForDomain(CoreManager::MESSAGE_DOMAIN)->Translate("stereo"));

    // The manager can be started again after shutdown, and the second start needs neither callback
    // nor settings.
    core->Uninitialize();
    EXPECT_FALSE(core->IsInitialized());
    core->Initialize(boost::function<void()>(), Property()); // an empty callback and no folder are fine
    EXPECT_TRUE(core->IsInitialized());
}

TEST(CoreManager, RoutesFFmpegMessagesIntoTheLog)
{
    CoreManager::Instance()->Initialize(boost::function<void()>(), Property());
    CapturingSink sink;
    google::AddLogSink(&sink);
    // FFmpeg levels arrive one step milder in the log: an error becomes a warning and a fatal
    // message becomes an error. Mapping fatal to glog's own FATAL would end the process, since
    // glog aborts after such a line.
    av_log(nullptr, AV_LOG_ERROR, "decoder said %d\n", 42);
    av_log(nullptr, AV_LOG_FATAL, "fatal thing\n");
    av_log(nullptr, AV_LOG_INFO, "chatter\n");
    // The sink lives on the stack and glog keeps just its address, so it has to be removed before
    // the test returns.
    google::RemoveLogSink(&sink);
    EXPECT_TRUE(sink.Saw(google::GLOG_WARNING, "decoder said 42"));
    EXPECT_TRUE(sink.Saw(google::GLOG_ERROR, "fatal thing"));
    EXPECT_FALSE(sink.Saw(google::GLOG_INFO, "chatter"));
}

// This program links korrin_core alone: the factory getters are the core's own, and without the processing library
// nothing is registered.
class CountingFactories final : public Korrin::Core::IProcessingFactories
{
public:
    // Counts the request and returns null, as the other getters do. The count therefore proves
    // that a call was forwarded, which the null result alone could not.
    boost::intrusive_ptr<Korrin::Proc::ICodecFactory> GetCodecFactory() const override
    {
        ++calls;
        return {};
    }
    boost::intrusive_ptr<Korrin::Proc::IFilterFactory> GetFilterFactory() const override
    {
        ++calls;
        return {};
    }
    boost::intrusive_ptr<Korrin::Proc::IEffectFactory> GetEffectFactory() const override
    {
        ++calls;
        return {};
    }
    boost::intrusive_ptr<Korrin::Proc::IMuxerFactory> GetMuxerFactory() const override
    {
        ++calls;
        return {};
    }

    // Mutable because the interface's getters are const.
    mutable int calls = 0;
};

TEST(CoreManager, FactoriesComeFromTheRegisteredProcessingLibraryAndAreNullWithoutOne)
{
    CoreManager* core = CoreManager::Instance();
    EXPECT_FALSE(core->GetCodecFactory());
    EXPECT_FALSE(core->GetFilterFactory());
    EXPECT_FALSE(core->GetEffectFactory());
    EXPECT_FALSE(core->GetMuxerFactory());

    CountingFactories registered;
    // Registration takes the address of a local object, so the null registration below must come
    // before the end of the scope, or the manager would be left pointing at a destroyed object.
    CoreManager::RegisterProcessingFactories(&registered);
    core->GetCodecFactory();
    core->GetFilterFactory();
    core->GetEffectFactory();
    core->GetMuxerFactory();
    CoreManager::RegisterProcessingFactories(nullptr);
    EXPECT_EQ(4, registered.calls);
    // The getter is null again and the count stays at 4, so the former registration is no longer
    // asked.
    EXPECT_FALSE(core->GetCodecFactory());
    EXPECT_EQ(4, registered.calls);
}

} // namespace
