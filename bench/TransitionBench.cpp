// Start-up registration of the stock transitions and effects with every thumbnail present, and the settings
// request/reply round trips that a composition rebuild makes, one per overlap covered by a transition.
#include "OffscreenApplication.h"

#include "EditorCollection/Requests.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Transition/SettingsMessages.h"
#include "Types/Image.h"
#include "logic/Effect/Registrator.h"
#include "logic/Transition/Catalogue.h"
#include "logic/Transition/Registrator.h"

#include "Korrin/Proc/Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmapCache>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace {

QApplication& application()
{
    return TestSupport::offscreenApplication(); // pictures need a GUI application
}

// One 160 x 90 PNG per stock transition, made by ffmpeg and compiled into a resource under ":/transitions/".
bool registerThumbnails()
{
    static const bool registered = [] {
        static QTemporaryDir folder;
        const QString pattern = folder.filePath("thumb%02d.png");
        const auto& entries = Transition::catalogue();
        if (QProcess::execute("ffmpeg",
                { "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-frames:v",
                    QString::number(entries.size()), "-start_number", "0", "-y", pattern })
            != 0)
            return false;
        QString qrc = R"(<RCC><qresource prefix="/transitions">)";
        for (size_t i = 0; i < entries.size(); ++i)
            qrc += QString(R"(<file alias="%1">%2</file>)")
                       .arg(QString::fromStdString(entries[i].name).toHtmlEscaped(),
                           folder.filePath(QString::asprintf("thumb%02d.png", int(i))));
        qrc += "</qresource></RCC>";
        QFile file(folder.filePath("thumbnails.qrc"));
        if (!file.open(QIODevice::WriteOnly) || file.write(qrc.toUtf8()) < 0)
            return false;
        file.close();
        const QString rcc = folder.filePath("thumbnails.rcc");
        return QProcess::execute(RCC_PROGRAM, { "-binary", file.fileName(), "-o", rcc }) == 0
            && QResource::registerResource(rcc);
    }();
    return registered;
}

// Stands in for the transition collection: keeps a copy of every thumbnail under its item, as the collection does.
class Collection : public Message::Subscriber<EditorCollection::RegisterCategoriesRequest<Transition::Object>,
                       EditorCollection::RegisterItemRequest<Transition::Object>>
{
public:
    Collection()
        : Message::Details::Agent("Collection")
    {
        subscribe(static_cast<const Transition::Object*>(nullptr));
    }
    void notify(const EditorCollection::RegisterCategoriesRequest<Transition::Object>& request) override
    {
        categories = request.categories;
    }
    void notify(const EditorCollection::RegisterItemRequest<Transition::Object>& request) override
    {
        thumbnails[request.item] = *request.thumbnail;
    }
    std::deque<std::string> categories;
    std::map<const Transition::Object*, Types::Image> thumbnails;
};

void countLoaded(benchmark::State& state, const Collection& collection)
{
    int loaded = 0;
    for (const auto& entry : collection.thumbnails)
        loaded += entry.second.isNull() ? 0 : 1;
    state.counters["thumbnails"] = loaded;
}

// The first call as start-up makes it: the factories, the preset objects and the 91 pictures. By then the program
// has read its window icon, so Qt's picture readers are loaded: one unrelated picture is read first here too.
void RegisterAtStartUp(benchmark::State& state)
{
    application();
    if (!registerThumbnails())
        state.SkipWithError("thumbnails could not be made");
    benchmark::DoNotOptimize(QImage(":/transitions/Crossfade").isNull());
    QPixmapCache::clear();
    Collection collection;
    for (auto _ : state) {
        Transition::Register();
        Effect::Register();
    }
    countLoaded(state, collection);
}
BENCHMARK(RegisterAtStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later registration, with the picture cache emptied so that each thumbnail is read and decoded again.
void RegisterAgainWithColdPictures(benchmark::State& state)
{
    application();
    if (!registerThumbnails())
        state.SkipWithError("thumbnails could not be made");
    Collection collection;
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        state.ResumeTiming();
        Transition::Register();
        Effect::Register();
    }
    countLoaded(state, collection);
}
BENCHMARK(RegisterAgainWithColdPictures)->Unit(benchmark::kMillisecond);

// Asks for the record of one transition as the composition does, and frees it when it goes.
class Requester : public Message::Publisher<Transition::Details::SettingsRequest>,
                  public Message::Subscriber<Transition::Details::SettingsNotification>
{
public:
    explicit Requester(const Transition::Object* transition)
        : Message::Details::Agent("Requester")
    {
        subscribe(transition);
        publish(Transition::Details::SettingsRequest(transition));
    }
    void notify(const Transition::Details::SettingsNotification& reply) override { record.reset(reply.settings); }
    std::unique_ptr<Korrin::Proc::Settings> record;
};

// 1,000 overlaps of a rebuild, their transitions taken in turn from the stock presets: each gets a requester that
// subscribes, asks, receives a new record and frees it again.
void SettingsRoundTrips1000(benchmark::State& state)
{
    application();
    Transition::Register();
    Effect::Register();
    std::vector<std::unique_ptr<Transition::Object>> transitions;
    const auto& entries = Transition::catalogue();
    for (size_t i = 0; i < 1000; ++i) {
        const auto& entry = entries[i % entries.size()];
        transitions.push_back(entry.create());
        entry.assign(*transitions.back());
    }
    size_t answered = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Requester>> requesters;
        requesters.reserve(transitions.size());
        for (const auto& transition : transitions)
            requesters.push_back(std::make_unique<Requester>(transition.get()));
        for (const auto& requester : requesters)
            answered += requester->record ? 1 : 0;
    }
    state.counters["answered"] = double(answered) / double(state.iterations());
}
BENCHMARK(SettingsRoundTrips1000)->Unit(benchmark::kMillisecond);

} // namespace
