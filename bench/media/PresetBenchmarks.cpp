// The export's preset catalogue as the main window's deferred start meets it: the shipped files read and ordered,
// then every preset's codec trees filled for a project and adjusted for their codec and container, with their bit
// rates. The whole budget is 10 ms.
#include "Korrin/ClientAPI/DataHelper.h"
#include "Korrin/ClientAPI/PresetStorage.h"
#include "Korrin/Conf/Bitrate.h"
#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Korrin;
using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IFormatCodecAudio;
using Korrin::Conf::IPreset;

namespace {

// The directory macro has to be a string literal, since it is joined to the file name by literal
// concatenation.
const std::string kPresetFile = SHIPPED_PRESETS_DIR "/Presets-utf8.json";
const std::string kOrderFile = SHIPPED_PRESETS_DIR "/PresetsOrder-utf8.json";

// A 1280 x 720, 25 fps, 48 kHz stereo project's codec tree for one stream, adjusted; its largest bit rate.
long long AdjustedBitrate(const IPreset& preset, const Core::Property& stream)
{
    // A stream of any type other than video is handled as audio.
    const bool video = stream[IPreset::KEY_TYPE_ID].GetString() == IPreset::STREAM_TYPE_VIDEO;
    // The same key finds the codec's subtree in the stream and, below, names the kind of helper
    // that adjusts it.
    const std::string& key = video ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC;
    const std::string codecId = stream[key][IFormatCodec::TAG_CODEC_ID].GetString();
    const std::string container = preset.GetFormat()[Conf::IFormatFile::TAG_CONTAINER].GetString();
    if (video) {
        // Only the codec id and bit rate come from the preset; picture size and frame rate are the
        // project's.
        const auto record = Conf::IFormatCodecVideo::Create();
        record->InitByFrameAspect(1280, 720, 1, 1);
        record->SetFrameRate(25, 1);
        record->GetProperty().SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
        record->GetProperty().SetChildT(IFormatCodec::TAG_BITRATE, stream[key][IFormatCodec::TAG_BITRATE].GetInt64());
        // The codec's helper runs before the container's, so the container adjusts what the codec
        // has already settled. The bit rate is read only after both, and the audio branch keeps
        // the same order.
        CreateDataHelper(key, codecId)->Adjust(record->GetProperty());
        CreateDataHelper(IPreset::KEY_FORMAT, container)->Adjust(record->GetProperty());
        return Conf::GetDefaultVideoBitrate(*record);
    }
    // Audio has no record to initialise, so the tree is filled by hand with the project's sound
    // format.
    Core::Property tree;
    tree.SetChildT(IFormatCodecAudio::TAG_LAYOUT, std::string("stereo"));
    tree.SetChildT(IFormatCodecAudio::TAG_SAMPLE_RATE, 48000LL);
    tree.SetChildT(IFormatCodecAudio::TAG_SAMPLE_FORMAT, std::string("s16"));
    tree.SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
    tree.SetChildT(IFormatCodec::TAG_BITRATE, stream[key][IFormatCodec::TAG_BITRATE].GetInt64());
    CreateDataHelper(key, codecId)->Adjust(tree);
    CreateDataHelper(IPreset::KEY_FORMAT, container)->Adjust(tree);
    return Conf::GetMaxBitrate(tree);
}

void BM_LoadOrderAndAdjustShippedPresets(benchmark::State& state)
{
    // Declared outside the loop for the counter below, yet reset in each round, so it holds the
    // count of one pass and not the sum of all rounds.
    size_t presets = 0;
    for (auto _ : state) {
        // Orderer and storage are made anew in each round, so reading both files is part of the
        // measured time.
        const auto orderer = ClientAPI::PresetOrderer::Create(kOrderFile);
        const auto storage = ClientAPI::PresetStorage::Create();
        storage->LoadPresets(kPresetFile, ioPath());
        storage->SetPresetOrderer(orderer);
        std::vector<std::string> tags = storage->GetTags();
        // Orders the tags in place, and the loop below follows that order. A preset that comes
        // back under two tags is counted and adjusted twice.
        orderer->Order(tags);
        long long total = 0;
        presets = 0;
        for (const std::string& tag : tags) {
            std::vector<boost::intrusive_ptr<const IPreset>> group;
            storage->GetPresetsByTag(tag, group);
            for (const auto& preset : group) {
                ++presets;
                for (unsigned i = 0; i < preset->GetStreamCount(); ++i)
                    total += AdjustedBitrate(*preset, preset->GetStream(i));
            }
        }
        // The sum has no other use; this keeps the compiler from dropping the work behind it.
        benchmark::DoNotOptimize(total);
    }
    // An empty catalogue would otherwise pass as a very fast run.
    if (presets == 0)
        state.SkipWithError("the shipped catalogue gave no preset");
    state.counters["presets"] = static_cast<double>(presets);
    // Reported beside the time for comparison only; nothing here fails when the time exceeds it.
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_LoadOrderAndAdjustShippedPresets)->Unit(benchmark::kMillisecond);

} // namespace
