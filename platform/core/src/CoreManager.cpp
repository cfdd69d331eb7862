/*
 * Sets up FFmpeg for the process and hands out the processing library's factories. Initialize
 * routes FFmpeg's log into glog, sets the translation folder, compares the major versions of the
 * loaded FFmpeg libraries with the expected ones, and then runs the callback. The registered
 * factories sit in an atomic pointer outside the CoreManager instance, and the four factory
 * getters read it without looking at the initialised flag. With nothing registered they return
 * null.
 */
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Core/Localization.h"

#include <glog/logging.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <cstring>

namespace Korrin {
namespace Core {

const std::string CoreManager::LOCALIZATION_PATH = "localizationPath";
const std::string CoreManager::MESSAGE_DOMAIN = "core";

namespace {

// The processing library's factories. Constant-initialised, so registering during static initialisation is safe.
std::atomic<const IProcessingFactories*> g_processingFactories { nullptr };

// All four getters report through this one statement, so the process logs the error once however
// many lookups fail.
void NoFactories()
{
    LOG_FIRST_N(ERROR, 1) << "No processing library registered its factories: link korrin_proc and include "
                             "Korrin/Proc/Factories.h";
}

// The FFmpeg major versions the layer is written against.
constexpr unsigned kAvCodecMajor = 59;
constexpr unsigned kAvFormatMajor = 59;

// FFmpeg's messages into glog: fatal ones as ERROR, errors as WARNING, the rest only in verbose runs.
void LogBridge(void* object, int level, const char* format, va_list arguments)
{
    // Messages that would not be shown are dropped before any formatting. A warning (24) needs
    // verbosity 1, an info message (32) verbosity 2 and anything above that verbosity 3; errors
    // (16) and worse always pass.
    if ((level > AV_LOG_INFO && !VLOG_IS_ON(3)) || (level > AV_LOG_WARNING && !VLOG_IS_ON(2))
        || (level > AV_LOG_ERROR && !VLOG_IS_ON(1)))
        return;
    char line[1024];
    if (level <= AV_LOG_ERROR && object) {
        // The owner of the object the error is about may take it (FFmpegErrorWatch).
        int noPrefix = 0;
        // Formatting uses up a va_list, so this pass works on a copy; the original is still needed
        // below when no watch takes the message.
        va_list copy;
        va_copy(copy, arguments);
        // The zero prefix flag gives the handler the bare message, without FFmpeg's context name
        // and address. Text that does not fit the buffer is cut.
        av_log_format_line2(object, level, format, copy, line, sizeof line, &noPrefix);
        va_end(copy);
        std::size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
            line[--length] = '\0';
        if (FFmpegErrorWatch::Deliver(object, line))
            return;
    }
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::size_t length = std::strlen(line);
    // glog ends each entry itself, so the message's own line breaks go.
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    if (length == 0)
        return;
    if (level <= AV_LOG_FATAL)
        LOG(ERROR) << "FFmpeg: " << line;
    else if (level <= AV_LOG_ERROR)
        LOG(WARNING) << "FFmpeg: " << line;
    else if (level <= AV_LOG_WARNING)
        VLOG(1) << "FFmpeg: " << line;
    else if (level <= AV_LOG_INFO)
        VLOG(2) << "FFmpeg: " << line;
    else
        VLOG(3) << "FFmpeg: " << line;
}

} // namespace

CoreManager* CoreManager::Instance()
{
    static CoreManager instance;
    return &instance;
}

void CoreManager::Initialize(boost::function<void()> callback, const Property& properties)
{
    av_log_set_callback(&LogBridge);
    if (properties.ChildExists(LOCALIZATION_PATH))
        GetLocalizationManager()->SetLocalesPath(properties[LOCALIZATION_PATH].GetString());

    // The version functions answer for the library loaded at run time, not for the headers
    // compiled against, so a mismatched installation shows here.
    const unsigned codecMajor = AV_VERSION_MAJOR(avcodec_version());
    const unsigned formatMajor = AV_VERSION_MAJOR(avformat_version());
    if (codecMajor != kAvCodecMajor || formatMajor != kAvFormatMajor) {
        LOG(ERROR) << "The media core needs libavcodec " << kAvCodecMajor << " and libavformat " << kAvFormatMajor
                   << ", found " << codecMajor << " and " << formatMajor << "; media stays unavailable";
        m_initialized = false;
    } else {
        m_initialized = true;
    }
    // Runs on the calling thread before Initialize returns, and also after a version mismatch, so
    // the callback has to ask IsInitialized() for the outcome.
    if (callback)
        callback();
}

// Initialize finishes its work before it returns, which leaves nothing to wait for.
void CoreManager::WaitUntilInitialized() { }

void CoreManager::RegisterProcessingFactories(const IProcessingFactories* factories)
{
    // Just the pointer is kept: the object must outlive every later getter call. A second
    // registration replaces the first.
    g_processingFactories.store(factories);
}

boost::intrusive_ptr<Proc::ICodecFactory> CoreManager::GetCodecFactory() const
{
    // One load serves both the test and the call, so a registration on another thread cannot
    // change the pointer between them.
    if (const IProcessingFactories* factories = g_processingFactories.load())
        return factories->GetCodecFactory();
    NoFactories();
    return {};
}

boost::intrusive_ptr<Proc::IFilterFactory> CoreManager::GetFilterFactory() const
{
    if (const IProcessingFactories* factories = g_processingFactories.load())
        return factories->GetFilterFactory();
    NoFactories();
    return {};
}

boost::intrusive_ptr<Proc::IEffectFactory> CoreManager::GetEffectFactory() const
{
    if (const IProcessingFactories* factories = g_processingFactories.load())
        return factories->GetEffectFactory();
    NoFactories();
    return {};
}

boost::intrusive_ptr<Proc::IMuxerFactory> CoreManager::GetMuxerFactory() const
{
    if (const IProcessingFactories* factories = g_processingFactories.load())
        return factories->GetMuxerFactory();
    NoFactories();
    return {};
}

bool CoreManager::IsInitialized() const
{
    return m_initialized;
}

void CoreManager::Uninitialize()
{
    // Clears the flag alone; the log callback and the registered factories stay in place.
    m_initialized = false;
}

} // namespace Core
} // namespace Korrin
