// Composition::EngineAudio: the composed sound of one composition for one consumer. The crossfading level (2, the
// video clips' own sound) has a map of its own; every other level shares the map under key -1, which mixes all that
// is placed on it. Each impl() builds a new mixer over the maps that hold anything. GUI thread only.
#pragma once

#include "logic/Composition/StreamEngine.h"

#include "Media/Audio.h"

#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ISmartMap.h"

namespace Composition {

using AudioEngineBase = StreamEngine<Media::Audio, Korrin::Proc::IStreamAudio, Korrin::Proc::ISmartMapAudio,
    Korrin::Proc::IMappedStreamAudio>;

class EngineAudio : public AudioEngineBase
{
public:
    explicit EngineAudio(const ::Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>* stream);
    ~EngineAudio() override;

    static constexpr int SharedMapKey = -1;

    // The map of the level, made on first use (and locked at once inside a rebuild).
    boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio> level2map(int level) override;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> impl() override;
    void lock() override;
    void unlock() override;
    void fixup() override;
    boost::intrusive_ptr<Korrin::Proc::IEffect> createTransitionEffect(const std::string& classId) override;

    // The levels whose overlaps crossfade: only 2.
    QList<int> crossfadingLevels() const;

    QMap<int, boost::intrusive_ptr<Korrin::Proc::ISmartMapAudio>> maps;
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> mixer;
    bool locked = false;
};

} // namespace Composition
