/*
 * Turns one export request into a running processing graph and brings its events back to the GUI
 * thread. The request is checked, the project's formats are adjusted to the preset and put into
 * the composition, and a stream record is offered for each kind the preset writes. Each change of
 * a record posts a pass that waits until every taken stream is available and idle, then builds the
 * graph and starts it. Two flags carry the state: m_launched lets the graph be built once, and
 * m_halted, set by stop(), an error or the normal end, silences whatever is still queued.
 */
#include "logic/Export/Transcoder.h"

#include "logic/Export/PresetProvider.h"
#include "logic/Export/TranscodingErrors.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsComposition.h"
#include "Korrin/Proc/SettingsFilters.h"
#include "Korrin/Proc/SettingsResizer.h"
#include "Korrin/Util/StringConversions.h"
#include "Korrin/ioPath.h"

#include <boost/exception/exception.hpp>
#include <boost/exception_ptr.hpp>

#include <numeric>
#include <vector>

namespace Export {

namespace {

using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IPreset;
using Korrin::Proc::SettingsResizer;

// The preset's frame rate of its video stream; MARK_USE_ORIGINAL_FRAMERATE leaves the project's.
Korrin::Core::Ratio presetFrameRate(const Korrin::Core::Property& videoStream)
{
    // Read twice in an export: configureVideo() writes the rate into the composed format, and
    // configureFramerate() sets the filter from it. Both must test the same mark, or the two would
    // disagree.
    return videoStream[Korrin::Proc::IFilterFrameRate::CLASS_ID][Korrin::Conf::IFormatCodecVideo::TAG_FPS].GetRatio();
}

// Expects sizes and aspect numbers that are not negative, since the casts to unsigned would wrap
// them.
Korrin::Conf::FrameInfo frameOf(const Media::Video& video)
{
    Korrin::Conf::FrameInfo frame;
    frame.width = uint32_t(video.width);
    frame.height = uint32_t(video.height);
    frame.aspectX = uint32_t(video.aspectX);
    frame.aspectY = uint32_t(video.aspectY);
    return frame;
}

// Touches the size and aspect alone; frame rate and resize mode stay as the caller left them.
void setFrame(Media::Video& video, const Korrin::Conf::FrameInfo& frame)
{
    video.width = int(frame.width);
    video.height = int(frame.height);
    video.aspectX = int(frame.aspectX);
    video.aspectY = int(frame.aspectY);
}

// A scaling into the frame by the method.
SettingsResizer scalingInto(const Korrin::Conf::FrameInfo& frame, SettingsResizer::Methods method)
{
    SettingsResizer scaling;
    scaling.resizeKind = SettingsResizer::KIND_SCALE;
    scaling.resizeMethod = method;
    scaling.outputWidth = int32_t(frame.width);
    scaling.outputHeight = int32_t(frame.height);
    scaling.aspectNum = int32_t(frame.aspectX);
    scaling.aspectDen = int32_t(frame.aspectY);
    return scaling;
}

// The largest picture of the project's shape within the frame, in the frame's pixels.
Korrin::Conf::FrameInfo pictureWithin(const Korrin::Conf::FrameInfo& project, const Korrin::Conf::FrameInfo& frame)
{
    // Just the size calculation of the settings is used; no filter is made. With square pixels, a
    // 4:3 project in a 1920x1080 frame gives 1440x1080.
    return scalingInto(frame, SettingsResizer::METHOD_FIT).GetOutputFrameSize(project);
}

// An automatic constant bit rate becomes a constant one at the rate the provider gives for the stream.
void fixBitrate(Korrin::Core::Property& codec, long long rate)
{
    // The mode has to change along with the rate, so that the encoder is given a plain constant
    // rate and no automatic mode is left to resolve.
    codec[IFormatCodec::TAG_BITRATE_MODE] = IFormatCodec::TAG_BITRATE_MODE_CBR;
    codec.SetChildT<long long>(IFormatCodec::TAG_BITRATE, rate);
}

} // namespace

Transcoder::Transcoder(QObject* parent)
    : Message::Details::Agent("Transcoder", true)
    , QObject(parent)
{
    // A queued connection has to copy its arguments, so Qt must know this type at run time;
    // without the registration processorFailed would not be delivered.
    qRegisterMetaType<Korrin::Proc::ProcessingError>();
    // Queued explicitly: even an event raised on the GUI thread itself, say within Start(), then
    // waits for the event loop and keeps its place among the others.
    connect(this, &Transcoder::processorStarted, this, &Transcoder::relayStarted, Qt::QueuedConnection);
    connect(this, &Transcoder::processorProgress, this, &Transcoder::relayProgress, Qt::QueuedConnection);
    connect(this, &Transcoder::processorStopped, this, &Transcoder::relayStopped, Qt::QueuedConnection);
    connect(this, &Transcoder::processorFailed, this, &Transcoder::report, Qt::QueuedConnection);
}

// Takes things down in the reverse of their making: the processor is stopped first, because its
// graph works on the stream records, then the formats leave the composition, then records and
// formats are withdrawn, and the stream references go last.
Transcoder::~Transcoder()
{
    stop();
    // Null when initialize() refused the request or the composition was removed meanwhile; there
    // is then nothing to undo in it.
    if (const Composition::Object* composition = m_composition) {
        // The composition is changed only if it holds one of the formats, so an export that added
        // none causes no needless change.
        if (composition->videos.count(&m_videoFormat) != 0 || composition->audios.count(&m_audioFormat) != 0) {
            auto chain = compositionChange(composition);
            chain.value->videos.erase(&m_videoFormat);
            chain.value->audios.erase(&m_audioFormat);
        }
        compositionForget(composition);
        m_composition = nullptr;
    }
    // Each removal is guarded because a record or format may never have been added: the request
    // was refused, or the preset writes one kind only.
    if (Message::View<VideoRecord>::isObserved(&m_videoStream))
        Message::View<VideoRecord>::doRemove(&m_videoStream);
    if (Message::View<AudioRecord>::isObserved(&m_audioStream))
        Message::View<AudioRecord>::doRemove(&m_audioStream);
    if (Message::View<Media::Video>::isOwned(&m_videoFormat))
        Message::View<Media::Video>::doRemove(&m_videoFormat);
    if (Message::View<Media::Audio>::isOwned(&m_audioFormat))
        Message::View<Media::Audio>::doRemove(&m_audioFormat);
    m_scheduler.reset();
    m_processor.reset();
    m_videoStream.impl.reset();
    m_audioStream.impl.reset();
}

// The first missing part decides the text. Nothing is stored before all checks pass, so a refused
// request leaves the object as it was.
bool Transcoder::initialize(const Data& data, QString& error)
{
    if (!data.composition) {
        error = tr("No composition provided");
        return false;
    }
    if (!data.composition->video) {
        error = tr("No video provided");
        return false;
    }
    if (!data.composition->audio) {
        error = tr("No audio provided");
        return false;
    }
    if (!data.presetProvider || !data.presetProvider->preset()) {
        error = tr("No export preset provided");
        return false;
    }
    m_outputPath = data.outputPath;
    // Read again in launch(), some time after the formats were decided here. The provider must
    // therefore outlive the start and keep the same preset current until then.
    m_presetProvider = data.presetProvider;
    // Made before the records are added, since changed() drops a notification while there is no
    // scheduler.
    m_scheduler = std::make_unique<Korrin::Util::Scheduler<Transcoder>>(this, &Transcoder::tryToStart, 0);
    m_composition = data.composition;
    compositionObserve(m_composition);
    if (configureVideo()) {
        // The source is set before the record is added, so that whoever sees the record finds the
        // wanted format in it; videoNeeded() tests it too.
        m_videoStream.source = &m_videoFormat;
        Message::View<VideoRecord>::doAdd(&m_videoStream, false);
    }
    if (configureAudio()) {
        m_audioStream.source = &m_audioFormat;
        Message::View<AudioRecord>::doAdd(&m_audioStream, false);
    }
    // Without any stream taken nothing would ever call: the first pass then reports the export as failed.
    m_scheduler->post();
    return true;
}

void Transcoder::stop()
{
    // Set before the processor is stopped: a pending start pass then gives up, and events already
    // queued are dropped by the relays when they arrive.
    m_halted = true;
    if (m_processor) {
        m_processor->Stop();
        // Blocks the GUI thread until the processor has ended. The event handlers only emit
        // signals that are connected here as queued, so they do not wait for this thread in turn.
        m_processor->WaitForStop();
    }
}

// An offered record that nobody observes counts as not needed, so the start does not wait for it
// and the export goes on with the other kind alone.
bool Transcoder::videoNeeded() const
{
    return Message::View<VideoRecord>::isObserved(&m_videoStream) && m_videoStream.source;
}

bool Transcoder::audioNeeded() const
{
    return Message::View<AudioRecord>::isObserved(&m_audioStream) && m_audioStream.source;
}

// Decides the size, resize mode and rate of the composed picture and asks the composition for it.
// False, with nothing registered, when the preset writes no video.
bool Transcoder::configureVideo()
{
    const Media::Video* project = m_composition->video;
    if (!m_presetProvider->videoExists(project))
        return false;
    // Starts from a full copy, so whatever the preset does not decide stays as in the project.
    m_videoFormat = *project;
    const Korrin::Core::Property& stream = m_presetProvider->presetVideoStream();

    const SettingsResizer resizer
        = Korrin::Proc::IFilterResize::Property2Settings(stream[Korrin::Proc::IFilterResize::CLASS_ID]);
    const Korrin::Conf::FrameInfo input = frameOf(*project);
    // Kept for launch(), where letterboxIntoFrame() compares it with the composed size.
    m_frame = m_presetProvider->frameInfo(project);
    const bool scale = resizer.resizeKind == SettingsResizer::KIND_SCALE;
    if (scale
        && (resizer.resizeMethod == SettingsResizer::METHOD_STRETCH
            || resizer.resizeMethod == SettingsResizer::METHOD_CROP)) {
        // The preset fits every source straight into its own frame.
        setFrame(m_videoFormat, m_frame);
        // The project's resize mode is replaced in this branch only. The composed picture already
        // has the size of m_frame here, so no letterbox is added later.
        m_videoFormat.resizeMode = resizer.resizeMethod == SettingsResizer::METHOD_STRETCH ? 1 : 2;
    } else {
        // Every source goes into the project's picture as the project's resize mode says, as the preview shows it;
        // the picture goes whole into the preset's frame, letterboxed where their shapes differ.
        setFrame(m_videoFormat, pictureWithin(input, m_frame));
    }

    Korrin::Core::Ratio rate = presetFrameRate(stream);
    // The project's rate is reduced to lowest terms with a positive denominator: 60000/2002 has
    // the divisor 2 and becomes 30000/1001, and -50/-2 becomes -25/-1 and then 25/1. The divisor
    // is 0 only for 0/0, which skips the division.
    if (rate == Korrin::Proc::SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE) {
        long long num = project->frameRateN;
        long long den = project->frameRateD;
        const long long divisor = std::gcd(num, den);
        if (divisor != 0) {
            num /= divisor;
            den /= divisor;
        }
        if (den < 0) {
            num = -num;
            den = -den;
        }
        rate = Korrin::Core::Ratio { num, den };
    }
    m_videoFormat.frameRateN = int(rate.num);
    m_videoFormat.frameRateD = int(rate.den);
    // The format is complete, this mark included, before it is added and the composition learns of
    // it.
    m_videoFormat.forExport = true;
    Message::View<Media::Video>::doAdd(&m_videoFormat, true);

    auto chain = compositionChange(m_composition);
    // The composition holds the address of a member, so the format must be taken out again before
    // this object goes; the destructor does that.
    chain.value->videos.insert(&m_videoFormat);
    return true;
}

bool Transcoder::configureAudio()
{
    const Media::Audio* project = m_composition->audio;
    if (!m_presetProvider->audioExists(project))
        return false;
    m_audioFormat = *project;
    // Asked while m_audioFormat is still the plain copy of the project's format; the result then
    // overwrites rate, sample format and channel layout.
    const Korrin::Conf::SampleInfo sample = m_presetProvider->sampleInfo(&m_audioFormat);
    m_audioFormat.sampleRate = sample.sampleRate;
    m_audioFormat.sampleFormat = sample.sampleFormat.format;
    m_audioFormat.channelLayout = sample.channelLayout.layout;
    m_audioFormat.forExport = true;
    Message::View<Media::Audio>::doAdd(&m_audioFormat, true);

    auto chain = compositionChange(m_composition);
    chain.value->audios.insert(&m_audioFormat);
    return true;
}

// Looks at no detail of the change: tryToStart() checks all conditions afresh, so a superfluous
// notification does no harm.
void Transcoder::changed(const VideoRecord* record, const VideoRecord* old, const VideoRecord* now)
{
    if (m_scheduler)
        m_scheduler->post();
}

void Transcoder::changed(const AudioRecord* record, const AudioRecord* old, const AudioRecord* now)
{
    if (m_scheduler)
        m_scheduler->post();
}

// With the pointer null the destructor skips both the erasing of the formats and
// compositionForget().
void Transcoder::compositionRemoved(const Composition::Object* composition)
{
    // A composition its owner removed is gone: there is nothing left to take the formats out of.
    if (composition == m_composition)
        m_composition = nullptr;
}

// Runs at each scheduled pass and mostly finds that it must wait. If video is available and audio
// is not, it returns, and the change of the audio record posts the next pass.
void Transcoder::tryToStart()
{
    if (m_halted || m_launched)
        return;
    const bool withVideo = videoNeeded();
    const bool withAudio = audioNeeded();
    if (withVideo && (!m_videoStream.isAvailable || m_videoStream.isUsing))
        return;
    if (withAudio && (!m_audioStream.isAvailable || m_audioStream.isUsing))
        return;
    // Set before the records are changed below, because those changes may come back through
    // changed() and post another pass, which must not build a second graph.
    m_launched = true;
    if (withVideo) {
        auto chain = Message::View<VideoRecord>::change(&m_videoStream);
        chain.value->isUsing = true;
    }
    if (withAudio) {
        auto chain = Message::View<AudioRecord>::change(&m_audioStream);
        chain.value->isUsing = true;
    }
    // Whatever goes wrong in building the graph ends as a reported error and does not escape into
    // the scheduler. This is already the GUI thread, so report() is called directly.
    try {
        launch(withVideo, withAudio);
    } catch (...) {
        report(Korrin::Proc::ProcessingError::MakeProcessingErrorFromException(boost::current_exception()));
    }
}

// Builds the graph from source to file: letterbox, download and frame rate for the picture, then
// format, output and muxer, then the encoders, and at last the processor. A throw at any step goes
// to tryToStart().
void Transcoder::launch(bool withVideo, bool withAudio)
{
    if (!withVideo && !withAudio)
        KORRIN_THROW_FILTER("the composition gives no stream for the preset", Korrin::Proc::ERROR_NO_STREAMS);
    Korrin::Core::CoreManager* core = Korrin::Core::CoreManager::Instance();
    const auto filters = core->GetFilterFactory();
    const auto codecs = core->GetCodecFactory();

    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> video = withVideo ? m_videoStream.impl : nullptr;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> audio = withAudio ? m_audioStream.impl : nullptr;
    if (video)
        video = letterboxIntoFrame(video);
    if (video) {
        Korrin::Proc::SettingsFrameDownloader download;
        download.mode = 1;
        video = filters->CreateVideoFilter(video, download, Korrin::Proc::ImplNames::DEFAULT);
    }
    // Asked anew, since the provider's current preset may have changed since initialize() checked
    // it.
    const auto preset = m_presetProvider->preset();
    if (!preset)
        KORRIN_THROW_FILTER("the export preset is gone", Korrin::Proc::ERROR_INVALID_FORMAT);
    if (video)
        video = configureFramerate(video);

    const auto format = Korrin::Conf::IFormatFile::Create();
    format->GetProperty() = preset->GetFormat();
    const auto output = Korrin::Core::DataOutputFF::Create(Korrin::ioPath(Korrin::Util::QStringToUtf8(m_outputPath)));
    // Reached only when opening succeeded. A failure in the filters or the preset comes earlier,
    // so outputOpened() is then false and the destination untouched.
    m_outputOpened = true;
    const auto muxer = core->GetMuxerFactory()->CreateMuxer(format, output);
    // The encoders need this answer in their settings, which is why the muxer is made before them.
    const bool globalHeader = muxer->NeedsGlobalHeader();

    std::vector<boost::intrusive_ptr<Korrin::Proc::IStream>> encoded;
    if (withVideo) {
        Korrin::Core::Property codec = m_presetProvider->presetVideoStream()[IPreset::KEY_FILTER_VIDEO_CODEC];
        // The rate is the upper end of the provider's range for the composed format: a range of
        // 2000000 to 8000000 gives a constant 8000000 bits per second.
        if (codec[IFormatCodec::TAG_BITRATE_MODE].GetString() == IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO)
            fixBitrate(codec, m_presetProvider->bitrate(&m_videoFormat).max);
        codec.SetChildT<bool>(IFormatCodec::TAG_GLOBAL_HEADER, globalHeader);
        encoded.push_back(codecs->CreateVideoEncoder(video, codec));
    }
    if (withAudio) {
        Korrin::Core::Property codec = m_presetProvider->presetAudioStream()[IPreset::KEY_FILTER_AUDIO_CODEC];
        codec.SetChildT<bool>(IFormatCodec::TAG_GLOBAL_HEADER, globalHeader);
        // The audio record may have no bit-rate mode, so its presence is tested before it is read;
        // such a codec keeps its settings.
        if (codec.ChildExists(IFormatCodec::TAG_BITRATE_MODE)
            && codec[IFormatCodec::TAG_BITRATE_MODE].GetString() == IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO)
            fixBitrate(codec, m_presetProvider->bitrate(&m_audioFormat).max);
        encoded.push_back(codecs->CreateAudioEncoder(audio, codec));
    }

    m_processor = Korrin::Proc::CreateStreamProcessor(encoded, muxer);
    // The receiver is set before the start, or the first events could be missed.
    m_processor->SetEventsReceiver(this);
    m_processor->Start();
}

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Transcoder::letterboxIntoFrame(
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream) const
{
    // Compares the pixel sizes alone. A 1440x1080 picture in a 1920x1080 frame differs and gets
    // bars of 240 pixels on the left and right.
    if (int(m_frame.width) == m_videoFormat.width && int(m_frame.height) == m_videoFormat.height)
        return stream;
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        stream, scalingInto(m_frame, SettingsResizer::METHOD_LETTERBOX), Korrin::Proc::ImplNames::DEFAULT);
}

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Transcoder::configureFramerate(
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream) const
{
    const Korrin::Core::Ratio rate = presetFrameRate(m_presetProvider->presetVideoStream());
    // The composed format already carries the project's rate in this case, so no filter is needed.
    if (rate == Korrin::Proc::SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE)
        return stream;
    const auto filter = Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        stream, Korrin::Proc::ImplNames::DEFAULT);
    if (!filter)
        return nullptr;
    filter->SetSettings(Korrin::Proc::SettingsFilterFrameRate(rate.num, rate.den));
    return filter;
}

// Reached from a failed launch directly and from the processor's errors through the queue. The
// first error wins: the flag is set before the signals, so a later error or the processor's own
// stop event adds nothing.
void Transcoder::report(const Korrin::Proc::ProcessingError& error)
{
    if (m_halted)
        return;
    m_halted = true;
    emit failed(describeTranscodingError(error));
    emit stopped();
}

// The flag is tested on delivery, not when the event is raised, because stop() may have been
// called while it was queued.
void Transcoder::relayStarted()
{
    if (!m_halted)
        emit started();
}

void Transcoder::relayProgress(int percent, int remaining)
{
    if (!m_halted)
        emit progressChanged(percent, remaining);
}

// The normal end. After an error report() has already emitted stopped(), and the flag keeps it
// from going out twice.
void Transcoder::relayStopped()
{
    if (m_halted)
        return;
    m_halted = true;
    emit stopped();
}

// Runs on a processor thread: the exception is turned into a plain error value here, and no member
// is touched.
void Transcoder::OnException(boost::exception_ptr error)
{
    emit processorFailed(Korrin::Proc::ProcessingError::MakeProcessingErrorFromException(error));
}

// Passes on the percentage and the remaining seconds; the processed, total and elapsed times are
// dropped.
void Transcoder::OnProgress(int percent, long long, long long, int, int remainingSeconds)
{
    emit processorProgress(percent, remainingSeconds);
}

void Transcoder::OnStart()
{
    emit processorStarted();
}

void Transcoder::OnPause() { }

void Transcoder::OnResume() { }

void Transcoder::OnStop()
{
    emit processorStopped();
}

} // namespace Export

#include "moc_Transcoder.cpp"
