// The collection panels' response times with every stock item registered: one character typed into the name search
// of the title panel, until the grid is arranged and drawn again, should stay under a frame (16 ms); a click on a
// transition tile, until its preview composition is published to the player, under 100 ms. The preview controller, the
// media controller and the composition controller are the program's own, over generated sample pictures.
#include "CollectionView.h"
#include "TitleCollectionWidget.h"
#include "TitleScene.h"
#include "TransitionCollectionWidget.h"
#include "TransitionScene.h"

#include "CompositionWorld.h"
#include "OffscreenApplication.h"
#include "PreviewControllers.h"

#include "logic/EditorCollection/Controller.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Transition/Registrator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The program's controllers, both panels shown with the theme's look, the transition preview record ready, and the
// stock catalogues registered, the titles with the pictures of the program's resources folder.
struct Program : PreviewTest::Controllers
{
    Program()
    {
        if (qEnvironmentVariableIsEmpty("SPLICERLY_RESOURCES"))
            qputenv("SPLICERLY_RESOURCES", SPLICERLY_SOURCE_DIR);
        QFile theme(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
        theme.open(QIODevice::ReadOnly);
        const QString look = QString::fromUtf8(theme.readAll());
        for (CollectionWidget* panel : std::vector<CollectionWidget*> { &transitionPanel, &titlePanel }) {
            panel->setStyleSheet(look);
            panel->resize(900, 500);
            panel->show();
            (void)QTest::qWaitForWindowExposed(panel);
        }
        transitionPreview
            = std::make_unique<PreviewTest::Provider<Transition::Object>>(std::vector<QString> { red, blue }, 2000);
        transitionPanel.transitionScene->previewObserve(&transitionPreview->record);
        const auto* composition = transitionPreviews.engines().value(&transitionPreview->record)->composition();
        CompositionTest::runUntil([&] { return composition->ranges.size() == 3; }, 20000);
        Transition::Registrator::instance().registerTransitions();
        Overlay::Registrator::instance()->registerPresets();
    }
    ~Program()
    {
        transitionPanel.transitionScene->previewForget(&transitionPreview->record);
        transitionPreview.reset();
    }

    EditorCollection::Controller<Transition::Object> transitions;
    EditorCollection::Controller<Overlay::Preset> titles;
    TransitionCollectionWidget transitionPanel;
    TitleCollectionWidget titlePanel;
    std::unique_ptr<PreviewTest::Provider<Transition::Object>> transitionPreview;
};

Program& program()
{
    TestSupport::offscreenApplication();
    static Program instance;
    return instance;
}

void OneCharacterInTheTitleSearch(benchmark::State& state)
{
    Program& world = program();
    // Every title, not one category: the filter then sorts and places the whole collection.
    world.titlePanel.titleScene->applyCategoriesFilter({ "category_all" });
    auto* search = world.titlePanel.findChild<QLineEdit*>("nameSearch");
    int shown = 0;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::keyClick(search, 'r');
        // The re-arranged grid drawn, as the next frame shows it.
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown = 0;
        for (const auto* tile : world.titlePanel.titleScene->tiles())
            shown += tile->isVisible() ? 1 : 0;
        search->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["titles"] = world.titlePanel.titleScene->tiles().size();
    state.counters["shown after typing"] = shown;
}
BENCHMARK(OneCharacterInTheTitleSearch)->Unit(benchmark::kMillisecond);

void TileClickToPublishedPreview(benchmark::State& state)
{
    Program& world = program();
    TransitionScene* scene = world.transitionPanel.transitionScene;
    scene->applyCategoriesFilter({ "category_all" });
    CollectionView* view = world.transitionPanel.collectionView();
    // The first two tiles of the grid's top row, which the view shows without scrolling.
    std::vector<const EditorCollection::CollectionItem<Transition::Object, TransitionDescriber>*> top;
    for (const auto* tile : scene->tiles()) {
        if (tile->isVisible() && tile->pos().y() == 0)
            top.push_back(tile);
    }
    std::sort(top.begin(), top.end(), [](const auto* a, const auto* b) { return a->pos().x() < b->pos().x(); });
    const Transition::Object* items[2] = { top.at(0)->object(), top.at(1)->object() };
    auto pointOf = [&](const Transition::Object* item) {
        const QRectF area = scene->tileOf(item)->sceneBoundingRect();
        return view->viewport()->mapTo(
            &world.transitionPanel, view->mapFromScene(QPointF(area.center().x(), area.top() + 10)));
    };
    const QPoint first = pointOf(items[0]);
    const QPoint second = pointOf(items[1]);
    long long published = 0;
    bool odd = false;
    QCoreApplication::processEvents();
    for (auto _ : state) {
        odd = !odd;
        QTest::mouseClick(world.transitionPanel.windowHandle(), Qt::LeftButton, {}, odd ? first : second);
        if (world.transitionPreview->record.composition && world.transitionPreview->record.target == items[odd ? 0 : 1])
            ++published;
    }
    state.counters["published"] = benchmark::Counter(double(published) / state.iterations());
}
BENCHMARK(TileClickToPublishedPreview)->Unit(benchmark::kMillisecond);

} // namespace
